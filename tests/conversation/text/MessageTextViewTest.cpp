/*
 * Checks the read-only view for message text: that it shows its text literally, measures itself
 * from that text and lets editing keys pass to its parent. The measuring tests compare natural
 * width, fitting height and size hint with an independent document or a second view, because a
 * view keeps its last measurement. The keyboard and mouse tests go through events and the
 * clipboard.
 */
#include "conversation/text/MessageTextView.h"
#include "support/KeyChords.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace tarnwick {
namespace {

// The same text measured by a document of its own, as the view's rules say.
qreal measuredWidth(const MessageTextView& view)
{
    // With no text width set, lines end only at line breaks, so the ideal width is that of the
    // longest line. The margin must be 0, or the document's default margin would be added on both
    // sides.
    QTextDocument document;
    document.setDefaultFont(view.font());
    document.setDocumentMargin(0);
    document.setPlainText(view.toPlainText());
    return document.idealWidth();
}

TEST(MessageTextView, ShowsMarkupAsTyped)
{
    MessageTextView view;
    view.setText(QStringLiteral("<b>bold?</b> &amp; <img src=x>"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("<b>bold?</b> &amp; <img src=x>"));
    EXPECT_TRUE(view.isReadOnly());
}

TEST(MessageTextView, IsAsWideAsItsTextAndAsHighAsItsLines)
{
    MessageTextView view;
    view.setText(QStringLiteral("A short question"));
    const int natural = view.naturalWidth();
    EXPECT_EQ(natural, static_cast<int>(std::ceil(measuredWidth(view))));
    const int line = view.fittingHeight(natural);
    EXPECT_GT(line, 0);
    EXPECT_GT(view.fittingHeight(natural / 2.0), line) << "half as wide wraps";
    view.resize(1, 10);
    // Only the height of the hint depends on the current width; its width stays the natural one in
    // both cases.
    EXPECT_EQ(view.sizeHint(), QSize(natural, line)) << "a view 1 wide measures at its natural width";
    view.resize(natural / 2, 10);
    EXPECT_EQ(view.sizeHint(), QSize(natural, view.fittingHeight(natural / 2))) << "a wider one at its own width";
    EXPECT_EQ(view.heightForWidth(natural / 2), view.fittingHeight(natural / 2));
}

TEST(MessageTextView, KeepsItsMeasurementWhileTheWidthMovesByHalfAPixelOrLess)
{
    MessageTextView view;
    view.setText(QStringLiteral("word word"));
    const qreal natural = measuredWidth(view);
    // The reference is the width last measured, natural + 0.3. Asking for natural - 0.2 is 0.5
    // away and keeps the result; natural - 0.3 is 0.6 away and wraps. The kept answer must not
    // move the reference, or the last request would be just 0.1 away and would keep one line too.
    const int oneLine = view.fittingHeight(natural + 0.3);
    EXPECT_EQ(view.fittingHeight(natural - 0.2), oneLine) << "within 0.5 of the last measurement";
    MessageTextView fresh;
    fresh.setText(QStringLiteral("word word"));
    EXPECT_GT(fresh.fittingHeight(natural - 0.2), oneLine) << "measured afresh it wraps";
    EXPECT_GT(view.fittingHeight(natural - 0.3), oneLine) << "more than 0.5 away it is measured again";
}

TEST(MessageTextView, MeasuresAgainWhenTheTextOrFontChanges)
{
    MessageTextView view;
    view.setText(QStringLiteral("one line"));
    const int before = view.fittingHeight(400);
    const int width = view.naturalWidth();
    view.setText(QStringLiteral("one line\nand another"));
    // The width is again 400, so a result kept by width alone would still give the old height.
    EXPECT_GT(view.fittingHeight(400), before);
    QFont larger = view.font();
    larger.setPixelSize(26);
    view.setFont(larger);
    EXPECT_GT(view.naturalWidth(), width);
}

// A parent that sees the keys the view lets go.
class Parent final : public QWidget {
public:
    QList<int> keys;

protected:
    // Qt passes a key event the view ignores to its parent. The base class is not called, so the
    // event ends here.
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

TEST(MessageTextView, CopiesAndSelectsAllButLetsEditingKeysGoOn)
{
    Parent parent;
    auto* view = new MessageTextView(&parent);
    view->setText(QStringLiteral("copy me"));
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    test::pressChord(*view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("copy me"));
    test::pressChord(*view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copy me"));
    EXPECT_TRUE(parent.keys.isEmpty());

    // A fresh value makes a cut visible: it would put the selected text on the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    test::pressChord(*view, Qt::Key_X, Qt::ControlModifier);
    test::pressChord(*view, Qt::Key_V, Qt::ControlModifier);
    test::pressChord(*view, Qt::Key_Z, Qt::ControlModifier);
    test::pressChord(*view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("copy me"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("clip"));
    EXPECT_EQ(parent.keys, (QList<int> {Qt::Key_X, Qt::Key_V, Qt::Key_Z, Qt::Key_Z}));
}

TEST(MessageTextView, TakesFocusWhenClicked)
{
    QWidget window;
    auto* view = new MessageTextView(&window);
    view->setText(QStringLiteral("click"));
    view->setGeometry(0, 0, 100, 30);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window.focusWidget(), view);
}

} // namespace
} // namespace tarnwick
