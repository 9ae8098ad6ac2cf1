#include "model/QuickAction.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

QStringList idsOf(const QList<QuickAction>& actions)
{
    QStringList ids;
    for (const QuickAction& action : actions)
        ids.append(action.id);
    return ids;
}

const QuickAction& actionWithId(const QString& id)
{
    const QList<QuickAction>& all = QuickAction::all();
    return *std::find_if(all.cbegin(), all.cend(), [&id](const QuickAction& action) { return action.id == id; });
}

TEST(QuickAction, TableOrder)
{
    EXPECT_EQ(idsOf(QuickAction::all()),
        (QStringList {u"translate"_s, u"summarize"_s, u"explain"_s, u"extractText"_s, u"rewrite"_s, u"actionItems"_s}));
    EXPECT_EQ(actionWithId(u"actionItems"_s).label, u"Action Items"_s);
    EXPECT_EQ(actionWithId(u"extractText"_s).subtitle, u"Extract readable text"_s);
}

TEST(QuickAction, Filtering)
{
    const QStringList everything = idsOf(QuickAction::all());
    const std::vector<std::pair<QString, QStringList>> cases {
        {QString(), everything},
        {u"   \n"_s, everything},
        {u"sum"_s, {u"summarize"_s}},
        {u"ex"_s, {u"explain"_s, u"extractText"_s, u"actionItems"_s}},
        {u"TEXT "_s, {u"extractText"_s}},
        {u"译"_s, {u"translate"_s}},
        {u"target"_s, {u"translate"_s}},
        {u"待办"_s, {u"actionItems"_s}},
        {u"zebra"_s, {}},
    };
    for (const auto& [query, expected] : cases) {
        SCOPED_TRACE(query.toStdString());
        EXPECT_EQ(idsOf(QuickAction::filtered(query)), expected);
    }
}

TEST(QuickAction, VisibleText)
{
    const QuickAction& summarize = actionWithId(u"summarize"_s);
    EXPECT_EQ(summarize.visibleText(u"  "_s), u"Summarize"_s);
    EXPECT_EQ(summarize.visibleText(u" hello\n"_s), u"Summarize - hello"_s);
}

TEST(QuickAction, ModelPromptWithoutText)
{
    const QuickAction& translate = actionWithId(u"translate"_s);
    const QString expected = u"Quick action: Translate\n"
                             "\n"
                             "Task:\n"_s
        + translate.taskInstruction
        + u"\n"
          "\n"
          "Target handling:\n"
          "If this conversation includes attached images or files, treat the attached content as the primary target.\n"
          "Treat the user's typed text below as additional instructions for applying the action.\n"
          "If there are no attachments, treat the user's typed text as the primary target content.\n"
          "\n"
          "User typed text:\n"
          "\"\"\"\n"
          "(empty)\n"
          "\"\"\""_s;
    EXPECT_EQ(translate.modelPrompt(u" \n "_s), expected);
}

TEST(QuickAction, ModelPromptKeepsInnerLineBreaks)
{
    const QString prompt = actionWithId(u"rewrite"_s).modelPrompt(u"\n first line\nsecond line \n"_s);
    EXPECT_TRUE(prompt.startsWith(u"Quick action: Rewrite\n\nTask:\nRewrite the target content"_s));
    EXPECT_TRUE(prompt.endsWith(u"User typed text:\n\"\"\"\nfirst line\nsecond line\n\"\"\""_s))
        << prompt.toStdString();
}

} // namespace
} // namespace tarnwick
