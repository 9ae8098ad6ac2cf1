/*
 * Escapes text into markup; an empty text stays empty and shows no tooltip.
 */
#include "conversation/text/PlainText.h"

#include <QTextDocument>

namespace tarnwick {

QString plainToolTip(const QString& text)
{
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace tarnwick
