/*
 * Supplies fixed sample conversations that range from a plain greeting to a long Markdown answer
 * and a message with an attachment. Each message gets a random id when it is built. Two of the
 * lists are built once, on first use, and keep their ids for the life of the process;
 * defaultMessages depends on its argument and builds a new list with new ids at every call.
 */
#include "chat/PreviewFixtures.h"

namespace tarnwick::PreviewFixtures {

namespace {

ConversationMessage message(ConversationRole role, QString text, std::optional<QUuid> attachmentID = std::nullopt)
{
    return ConversationMessage {
        .id = QUuid::createUuid(),
        .role = role,
        .text = std::move(text),
        .modelText = std::nullopt,
        .attachmentID = attachmentID,
    };
}

// The raw string keeps line breaks and the backslashes of the formulas as written, and the md
// delimiter lets quotes and parentheses stand in the text unescaped.
const QString markdownAnswer = QStringLiteral(R"md(# 一级标题
## 二级标题
### 三级标题

这段文字包含**粗体**、*斜体*、***粗斜体***、~~删除线~~和`行内代码`。

---

> 这是一段引用，里面有**重点内容**。
> 第二行引用提到了 `config.json`。

- 第一项
- 第二项
  - 嵌套项一
  - 嵌套项二

1. 准备材料
2. 开始操作
   1. 第一步
   2. 第二步
3. 检查结果

- [x] 已完成的任务
- [ ] 未完成的任务
  - [ ] 嵌套的子任务

更多信息请访问 [示例网站](https://www.example.com)。

| Name | Age | Role |
| --- | ---: | --- |
| 张三 | 28 | 工程师 |
| 李四 | 34 | 设计师 |

```python
def greet(name):
    print(f"你好，{name}！")

greet("世界")
```

```json
{
  "name": "Tarnwick",
  "count": 42
}
```

质能方程写作 $E = mc^2$，非常简洁。

$$
\int_0^1 x^2 \, dx = \frac{1}{3}
$$

下面的 HTML 会按原样显示为文本：

<div style="color: red; font-weight: bold;">这是一段带样式的 HTML</div>

以上就是全部示例，祝你使用愉快！)md");

} // namespace

const QList<ConversationMessage>& alignmentMessages()
{
    // Being static, the list outlives the call, so the returned reference stays valid.
    static const QList<ConversationMessage> messages {
        message(ConversationRole::user, QStringLiteral("你好！")),
        message(ConversationRole::assistant, QStringLiteral("你好！有什么我可以帮你的吗？")),
    };
    return messages;
}

const QList<ConversationMessage>& markdownMessages()
{
    static const QList<ConversationMessage> messages {
        message(ConversationRole::user, QStringLiteral("请帮我渲染一下这段 Markdown 示例。")),
        message(ConversationRole::assistant, markdownAnswer),
    };
    return messages;
}

QList<ConversationMessage> defaultMessages(const QUuid& attachmentID)
{
    // The first message has no text and carries only the attachment id; the messages after it have
    // text and no attachment.
    return {
        message(ConversationRole::user, QString(), attachmentID),
        message(ConversationRole::user, QStringLiteral("这个群聊在聊什么？")),
        message(ConversationRole::assistant,
            QStringLiteral("这是一张**群聊截图**，主要聊了两件事：\n\n"
                           "- 自来水的颜色有点发黄，大家在讨论原因\n"
                           "- 有人想借一张折叠桌用一天\n\n"
                           "如果你想参与，可以接着最后一个话题回复。")),
        message(ConversationRole::user, QStringLiteral("我该怎么加入讨论？帮我写一句合适的评论。")),
        message(ConversationRole::assistant,
            QStringLiteral("可以这样回复：\n\n"
                           "“我家正好有一张折叠桌，**明天就可以借给你**，用完还回来就行。”\n\n"
                           "这样说既自然又友好。")),
    };
}

} // namespace tarnwick::PreviewFixtures
