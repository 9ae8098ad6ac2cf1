/*
 * Supplies what the Markdown tests share: services that record links, a style with fixed fonts, a
 * contrast measure and a sample answer. markdownTestServices() builds real services with the
 * loopback policy and then replaces their link opener, so following a link in a test opens
 * nothing.
 */
#include "MarkdownTestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarnwick::test {

ImagePolicy loopbackImages()
{
    return {[](const QHostAddress& address) { return address.isLoopback() || isPublicImageAddress(address); }, true};
}

MarkdownServices markdownTestServices(
    std::shared_ptr<std::vector<QUrl>> openedLinks, std::chrono::milliseconds scriptTimeLimit)
{
    // The path starts at the test program's own folder, so the working directory does not matter.
    MarkdownServices services
        = MarkdownServices::make(QDir(QCoreApplication::applicationDirPath()).filePath(u"../share/tarnwick"_s),
            loopbackImages(), scriptTimeLimit);
    // The lambda shares ownership of the vector, so the recorder lives as long as this function
    // does. Without a vector the link is dropped, and the call still returns true.
    services.openURL = [openedLinks](const QUrl& url) {
        if (openedLinks)
            openedLinks->push_back(url);
        return true;
    };
    return services;
}

MarkdownStyle documentStyle()
{
    QFont font(u"DejaVu Sans"_s);
    // Sizes in pixels, unlike points, do not change with the screen's resolution.
    font.setPixelSize(13);
    QFont code(u"DejaVu Sans Mono"_s);
    code.setPixelSize(11);
    return {font, code, QPalette(), 400, {}};
}

qreal contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](qreal c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter: black and
    // white give 1.05 / 0.05 = 21, equal colours 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString referenceAnswer(const QString& imageURL)
{
    return uR"(# Heading one
## Heading two
Plain text with *emphasis*, **strong**, ~~struck~~, `inline code` and a [link](https://example.com).
Inline math $x^2 + y_1$ sits on the baseline, and display math follows.

$$
\int_0^1 f(x)\,dx = \frac{1}{2}
$$

3. third
4. fourth
   - nested bullet
     - deeper

- [ ] open task
- [x] done task

| Left | Centre | Right |
|:-----|:------:|------:|
| a    | b      | c     |
| 1    | 22     | 333   |

> A quoted line
> > nested quote

---

```python
def greet(name):
    return "Hello, " + name  # friendly
```

```
plain block
```

![picture](%1)
)"_s.arg(imageURL);
}

} // namespace tarnwick::test
