#pragma once

#include "markdown/document/CodeBlockLayout.h"

#include <QFont>
#include <QMimeData>
#include <QPalette>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QToolButton;
class QWidget;

namespace tarnwick {

// The look of a code block in an answer: a rounded box spanning the answer's width, a header with
// the language in capitals and a "Copy" button, and the highlighted code below, laid out as
// CodeBlockLayout keeps room for them.
struct AssistantCodeBlockStyle : CodeBlockLayout {
    static void paintBox(QPainter& painter, const QRectF& boxRect, const QPalette& palette);
    // The part of a box that painting `area` needs: filling a box many screens tall costs as much
    // as it is long, and its rounded ends far outside the area do not show.
    static QRectF paintedPart(const QRectF& boxRect, const QRectF& area);
    // The label stays clear of the "Copy" button, `buttonWidth` wide at the header's right end,
    // and is elided when it would not.
    static void paintHeader(QPainter& painter, const QRectF& headerRect, const QString& label, const QFont& bodyFont,
        const QPalette& palette, qreal buttonWidth);

    // The "Copy" button of one block, placed in its header by the caller.
    static QToolButton* makeCopyButton(const QFont& bodyFont, const QPalette& palette, QWidget* parent);

    // What "Copy" puts on the clipboard: the code alone, as plain text and as HTML.
    static std::unique_ptr<QMimeData> copiedCode(const QString& code);
};

} // namespace tarnwick
