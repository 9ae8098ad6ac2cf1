/*
 * Sends synthetic drags to an overlay and a main window surface and checks what reaches the
 * attachment import. A drag starts at a point on the surface, goes to the nearest widget there
 * that accepts drops, and runs through enter, move and drop; an accepted drop calls the installed
 * handler, which imports into a temporary folder and records names and errors on its owner. The
 * handler holds that owner weakly, so a surface may outlive it.
 */
#include "chat/AttachmentImportService.h"
#include "conversation/chrome/SurfaceBackgroundViews.h"
#include "conversation/drop/AttachmentDragDrop.h"
#include "conversation/text/ComposerTextView.h"
#include "conversation/text/MessageTextView.h"

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tarnwick {
namespace {

// What stands behind the drop handler: the surface's import, which lives as long as its owner.
struct ImportOwner {
    // The folder is captured by value, so the import can ask for it at any time without depending
    // on the caller's string.
    explicit ImportOwner(const QString& folder) : import([folder] { return std::optional<QString>(folder); }) { }

    AttachmentImportService import;
    QUuid session = QUuid::createUuid();
    QStringList importedNames;
    QStringList errors;
    // Counts how often the handler got as far as its owner. Zero shows that a drag was refused
    // before any import was tried, which empty result lists alone would not.
    int calls = 0;
};

// The handler a surface installs: it holds its owner weakly and answers the import's answer.
AttachmentHandler handlerFor(const std::shared_ptr<ImportOwner>& owner)
{
    // A strong pointer here would keep the owner alive for as long as a widget holds the handler.
    // The lock also holds the owner for the length of one import.
    return [weak = std::weak_ptr<ImportOwner>(owner)](const QMimeData& data) {
        const std::shared_ptr<ImportOwner> strong = weak.lock();
        if (!strong)
            return false;
        ++strong->calls;
        const AttachmentImportResult result = strong->import.importAttachments(data, strong->session, 0);
        for (const ConversationAttachment& attachment : result.attachments)
            strong->importedNames.append(attachment.filename);
        strong->errors.append(result.errorMessages);
        // True means the drop was taken, not that something was attached: an unsupported file is
        // handled with an error and no attachment.
        return result.handled;
    };
}

enum class Root { overlay, mainWindow };
enum class Over { rootMargin, transcriptMessage, composer };

// A conversation surface as later surfaces build it: a root holding a transcript (a scroll area
// with a message) above a composer. Only the root and the composer take drops.
class Surface {
public:
    // Builds the widgets under one root, at a fixed size of 390 x 300, so that the points used by
    // the drags are known.
    explicit Surface(Root kind)
    {
        if (kind == Root::overlay)
            m_root = std::make_unique<OverlayBackgroundView>();
        else
            m_root = std::make_unique<MainWindowBackgroundView>();
        auto* layout = new QVBoxLayout(m_root.get());
        layout->setContentsMargins(20, 20, 20, 20);
        auto* transcript = new QScrollArea;
        transcript->setWidgetResizable(true);
        message = new MessageTextView;
        message->setText(QStringLiteral("A message in the transcript"));
        transcript->setWidget(message);
        composer = new ComposerTextView;
        composer->setFixedHeight(40);
        layout->addWidget(transcript);
        layout->addWidget(composer);
        m_root->resize(390, 300);
        m_root->show();
        // Lays the children out at once. Without it their geometry might not be set yet, and
        // points over the message or the composer would be wrong.
        m_root->layout()->activate();
    }

    QWidget& root() { return *m_root; }
    // The two background classes are reached through their shared drop interface. Casting to a
    // reference throws if a root does not implement it, so a wrong root cannot go unnoticed.
    AttachmentDropTarget& rootTarget() { return dynamic_cast<AttachmentDropTarget&>(*m_root); }

    // Installs the handler where a surface installs it: on the root and on the composer.
    void install(const AttachmentHandler& handler)
    {
        rootTarget().onDropAttachments = handler;
        composer->onDropAttachments = handler;
    }

    QPoint pointOver(Over over) const
    {
        switch (over) {
        case Over::rootMargin:
            // Inside the 20 pixel margin and half way down the 300 pixel height, so no child lies
            // under it.
            return QPoint(5, 150);
        case Over::transcriptMessage:
            return message->mapTo(m_root.get(), message->rect().center());
        case Over::composer:
            return composer->mapTo(m_root.get(), composer->rect().center());
        }
        return {};
    }

    // The widget Qt would deliver a drag at `point` to: the one under it, or its nearest ancestor
    // that accepts drops.
    QWidget* dragTargetAt(QPoint point) const
    {
        // childAt() finds nothing where only the root lies under the point, as in the margin; the
        // search then starts at the root itself.
        QWidget* widget = m_root->childAt(point);
        if (!widget)
            widget = m_root.get();
        // Climbs from the innermost widget, so the composer is found before the root, while the
        // message passes the drag on upwards. The result is null if no widget on the way accepts
        // drops.
        while (widget && !widget->acceptDrops())
            widget = widget->parentWidget();
        return widget;
    }

    // Owned by the root through Qt's parent links; both pointers are valid only as long as the
    // surface.
    MessageTextView* message = nullptr;
    ComposerTextView* composer = nullptr;

private:
    std::unique_ptr<QWidget> m_root;
};

// How one drag went: accepted at entry, accepted at the drop.
struct DragOutcome {
    // True only if both enter and move were accepted and the chosen action was copy.
    bool entered = false;
    bool dropped = false;
};

// Plays one whole drag and reports both answers. The drop is sent even after a refused entry, so a
// case learns separately whether the drop itself would have been taken. The data must outlive the
// call, since the events only point to it.
DragOutcome drag(Surface& surface, Over over, const QMimeData& data, Qt::DropActions actions,
    const std::function<void()>& beforeDrop = {})
{
    const QPoint point = surface.pointOver(over);
    QWidget* target = surface.dragTargetAt(point);
    EXPECT_NE(target, nullptr);
    if (!target)
        return {};
    // Events carry positions in the receiving widget's own coordinates, so the point is converted
    // from the root's.
    const QPointF local = target->mapFrom(&surface.root(), QPointF(point));
    QDragEnterEvent enter(local.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(local.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    DragOutcome outcome {enter.isAccepted() && move.isAccepted() && enter.dropAction() == Qt::CopyAction, false};
    // The gap between hovering and letting go, where a case can change the world, for example by
    // dropping the handler's owner.
    if (beforeDrop)
        beforeDrop();
    QDropEvent drop(local, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    outcome.dropped = drop.isAccepted();
    // A drag that ends without an accepted drop is closed with a leave event, so the target can
    // clear any state it set at entry before the next drag in the same case.
    if (!outcome.dropped) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
    }
    return outcome;
}

class SurfaceDrop : public testing::TestWithParam<Root> {
protected:
    // Writes a real picture and a text file to drag, then makes the owner before the surface,
    // because the handler is built from it.
    void SetUp() override
    {
        ASSERT_TRUE(m_files.isValid() && m_attachments.isValid());
        QImage image(8, 6, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(path(QStringLiteral("shot.png"))));
        QFile notes(path(QStringLiteral("notes.txt")));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("notes\n");
        notes.close();
        m_owner = std::make_shared<ImportOwner>(m_attachments.path());
        m_surface = std::make_unique<Surface>(GetParam());
        m_surface->install(handlerFor(m_owner));
    }

    QString path(const QString& name) const { return m_files.filePath(name); }
    QUrl file(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    std::unique_ptr<QMimeData> files(const QStringList& names) const
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& name : names)
            urls.append(file(name));
        data->setUrls(urls);
        return data;
    }

    QTemporaryDir m_files;
    // Kept apart from the dragged files, so that an empty folder proves nothing was imported.
    QTemporaryDir m_attachments;
    // The only lasting strong reference. Resetting it ends the owner at once, because the handlers
    // hold weak ones.
    std::shared_ptr<ImportOwner> m_owner;
    std::unique_ptr<Surface> m_surface;
};

TEST_P(SurfaceDrop, ALocalPictureOnTheRootBecomesAnAttachment)
{
    const auto data = files({QStringLiteral("shot.png")});
    const DragOutcome outcome = drag(*m_surface, Over::rootMargin, *data, Qt::CopyAction);
    EXPECT_TRUE(outcome.entered);
    EXPECT_TRUE(outcome.dropped);
    EXPECT_EQ(m_owner->importedNames, QStringList {QStringLiteral("shot.png")});
}

TEST_P(SurfaceDrop, TwoFilesOnTheComposerBecomeTwoAttachments)
{
    const auto data = files({QStringLiteral("shot.png"), QStringLiteral("notes.txt")});
    // Offers move as well as copy. The import must take both files in their dragged order, and the
    // composer must not insert their paths as text.
    const DragOutcome outcome = drag(*m_surface, Over::composer, *data, Qt::CopyAction | Qt::MoveAction);
    EXPECT_TRUE(outcome.entered);
    EXPECT_TRUE(outcome.dropped);
    EXPECT_EQ(m_owner->importedNames, (QStringList {QStringLiteral("shot.png"), QStringLiteral("notes.txt")}));
    EXPECT_EQ(m_surface->composer->toPlainText(), QString()) << "no file path is typed into the composer";
}

TEST_P(SurfaceDrop, TheComposerTakesDropsItself)
{
    // With the root's handler gone, a drop that succeeds over the composer can only have been
    // handled by the composer. The same data over the margin is then refused, which leaves one
    // import in the list.
    m_surface->rootTarget().onDropAttachments = {};
    const auto data = files({QStringLiteral("notes.txt")});
    EXPECT_TRUE(drag(*m_surface, Over::composer, *data, Qt::CopyAction).dropped);
    EXPECT_FALSE(drag(*m_surface, Over::rootMargin, *data, Qt::CopyAction).dropped);
    EXPECT_EQ(m_owner->importedNames, QStringList {QStringLiteral("notes.txt")});
}

TEST_P(SurfaceDrop, AFileManagerCopyOnTheTranscriptReachesTheRoot)
{
    auto data = files({QStringLiteral("notes.txt")});
    // The data now names the same file three ways: as a URI list, as a file manager's list and as
    // plain text. A single imported name shows that it is not taken twice.
    data->setData(QString::fromUtf16(AttachmentDragDrop::gnomeCopiedFilesType),
        "copy\n" + file(QStringLiteral("notes.txt")).toEncoded());
    data->setText(path(QStringLiteral("notes.txt")));
    ASSERT_NE(m_surface->dragTargetAt(m_surface->pointOver(Over::transcriptMessage)), m_surface->message)
        << "the read-only message does not take drags itself";
    const DragOutcome outcome = drag(*m_surface, Over::transcriptMessage, *data, Qt::CopyAction);
    EXPECT_TRUE(outcome.entered);
    EXPECT_TRUE(outcome.dropped);
    EXPECT_EQ(m_owner->importedNames, QStringList {QStringLiteral("notes.txt")});
}

TEST_P(SurfaceDrop, AWebLinkIsRefusedOnTheComposer)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl(QStringLiteral("https://example.com/shot.png"))});
    // Browsers offer a link as text too; the composer must not fall back to typing it in when the
    // URL is refused.
    data->setText(QStringLiteral("https://example.com/shot.png"));
    const DragOutcome outcome = drag(*m_surface, Over::composer, *data, Qt::CopyAction);
    EXPECT_FALSE(outcome.entered);
    EXPECT_FALSE(outcome.dropped);
    EXPECT_EQ(m_owner->calls, 0);
    EXPECT_EQ(m_surface->composer->toPlainText(), QString());
}

TEST_P(SurfaceDrop, PlainTextIsRefusedOnTheComposerAndTheRoot)
{
    auto data = std::make_unique<QMimeData>();
    // The path of an existing picture, so the refusal comes from the format and not from a missing
    // file.
    data->setText(path(QStringLiteral("shot.png")));
    for (const Over over : {Over::composer, Over::rootMargin}) {
        const DragOutcome outcome = drag(*m_surface, over, *data, Qt::CopyAction | Qt::MoveAction);
        EXPECT_FALSE(outcome.entered);
        EXPECT_FALSE(outcome.dropped);
    }
    EXPECT_EQ(m_owner->calls, 0);
    EXPECT_EQ(m_surface->composer->toPlainText(), QString());
}

TEST_P(SurfaceDrop, AMoveOnlyDragIsRefused)
{
    const auto data = files({QStringLiteral("shot.png")});
    // Over the transcript the drag goes up to the root, so the third place checks the refusal
    // along that way as well.
    for (const Over over : {Over::composer, Over::rootMargin, Over::transcriptMessage}) {
        const DragOutcome outcome = drag(*m_surface, over, *data, Qt::MoveAction);
        EXPECT_FALSE(outcome.entered);
        EXPECT_FALSE(outcome.dropped);
    }
    EXPECT_EQ(m_owner->calls, 0);
}

TEST_P(SurfaceDrop, ADropAfterTheHandlersOwnerIsGoneIsRefused)
{
    const auto data = files({QStringLiteral("shot.png")});
    // The owner dies after entry was accepted and before the drop. The handler is still installed
    // but its lock fails, so it returns false and the drop is refused.
    const DragOutcome outcome = drag(*m_surface, Over::composer, *data, Qt::CopyAction, [this] { m_owner.reset(); });
    EXPECT_TRUE(outcome.entered);
    EXPECT_FALSE(outcome.dropped);
    EXPECT_TRUE(QDir(m_attachments.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)) << "nothing imported";
}

TEST_P(SurfaceDrop, WithoutAHandlerEveryDropIsRefused)
{
    // Replaces the handler from SetUp() with an empty one on both targets, which must be tested
    // for before it is called.
    m_surface->install({});
    const auto data = files({QStringLiteral("shot.png")});
    EXPECT_FALSE(drag(*m_surface, Over::rootMargin, *data, Qt::CopyAction).dropped);
    EXPECT_FALSE(drag(*m_surface, Over::composer, *data, Qt::CopyAction).dropped);
}

TEST_P(SurfaceDrop, AnUnsupportedFileIsTakenWithAnErrorForTheSurface)
{
    QFile binary(path(QStringLiteral("tool.exe")));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    binary.close();
    const auto data = files({QStringLiteral("tool.exe")});
    // The drop counts as taken although nothing is attached, so the error can reach the surface.
    EXPECT_TRUE(drag(*m_surface, Over::rootMargin, *data, Qt::CopyAction).dropped);
    EXPECT_TRUE(m_owner->importedNames.isEmpty());
    EXPECT_EQ(m_owner->errors, QStringList {QStringLiteral("tool.exe is not a supported attachment type.")});
}

// Runs each case once per kind of root, so both background classes must behave alike.
INSTANTIATE_TEST_SUITE_P(
    Roots, SurfaceDrop, testing::Values(Root::overlay, Root::mainWindow), [](const testing::TestParamInfo<Root>& row) {
        return std::string(row.param == Root::overlay ? "overlay" : "mainWindow");
    });

} // namespace
} // namespace tarnwick
