#include "app/welcome/WelcomeGuideFonts.h"

#include <QFontMetrics>
#include <QGuiApplication>

namespace tarnwick {

QFont welcomeGuideFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

int singleLineTextWidth(const QFont& font, const QString& text)
{
    // As a label measures its text, so a row made this wide never squeezes it.
    constexpr int roomy = 4096;
    return QFontMetrics(font).boundingRect(QRect(0, 0, roomy, roomy), Qt::AlignLeft | Qt::TextSingleLine, text).width();
}

} // namespace tarnwick
