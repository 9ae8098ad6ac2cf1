/*
 * Checks which preview conversation is built and how its mock screenshot reaches the disk. Two
 * environment variables choose between the alignment, markdown and screenshot conversations, and
 * XDG_RUNTIME_DIR decides where the picture goes. The fixture clears the first two and points the
 * third at a temporary folder, so a test starts from the screenshot case unless it overrides them.
 * The later tests prepare that folder in awkward ways before they ask for a session. The last test
 * looks at the markdown fixture's text alone.
 */
#include "chat/PreviewSessionFactory.h"

#include "chat/PreviewFixtures.h"
#include "support/CaseName.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {
namespace {

using test::PrintTo;

class PreviewSession : public testing::Test {
protected:
    QString previewFolder() const
    {
        // The folder name carries the effective user id: for user 1000 it is "tarnwick-1000" below
        // the runtime folder. The fixture does not create it, so tests may put something there
        // first.
        return runtime.filePath(QStringLiteral("tarnwick-") + QString::number(::geteuid()));
    }

    // Must stay above runtimeDirectory, whose initialiser reads this path. Members are destroyed
    // in reverse order, so the environment is restored before the folder is removed.
    QTemporaryDir runtime;
    // Unset, so that a value in the developer's own environment cannot change which conversation
    // is built.
    test::ScopedEnvironmentVariable noAlignmentPreview {"TARNWICK_ALIGNMENT_PREVIEW", std::nullopt};
    test::ScopedEnvironmentVariable noMarkdownPreview {"TARNWICK_MARKDOWN_PREVIEW", std::nullopt};
    test::ScopedEnvironmentVariable runtimeDirectory {"XDG_RUNTIME_DIR", QFile::encodeName(runtime.path())};
};

enum class PreviewKind { alignment, markdown, screenshot };

struct EnvironmentCase {
    const char* name;
    const char* alignmentValue; // null: unset
    const char* markdownValue;
    PreviewKind expected;
};

class PreviewSessionChoice : public PreviewSession, public testing::WithParamInterface<EnvironmentCase> { };

TEST_P(PreviewSessionChoice, FollowsTheEnvironment)
{
    // Keeps unset apart from set: a null pointer becomes an empty optional, which leaves the
    // variable unset.
    const auto valueOf = [](const char* value) { return value ? std::optional(QByteArray(value)) : std::nullopt; };
    // Overrides the fixture's setting for this test. As a local it goes first, so the fixture's
    // value is back before the fixture restores the outer one.
    const test::ScopedEnvironmentVariable alignmentValue(
        "TARNWICK_ALIGNMENT_PREVIEW", valueOf(GetParam().alignmentValue));
    const test::ScopedEnvironmentVariable markdownValue("TARNWICK_MARKDOWN_PREVIEW", valueOf(GetParam().markdownValue));
    const ConversationSession session = PreviewSessionFactory::makeSession();
    EXPECT_EQ(session.model, TarnwickModel::gpt54Mini);
    EXPECT_FALSE(session.anchorPoint.has_value());
    switch (GetParam().expected) {
    case PreviewKind::alignment:
        // The conversation is recognised by its first message id, so the fixture has to give the
        // same id on each call.
        EXPECT_EQ(session.messages.first().id, PreviewFixtures::alignmentMessages().first().id);
        EXPECT_TRUE(session.attachments.isEmpty());
        break;
    case PreviewKind::markdown:
        EXPECT_EQ(session.messages.first().id, PreviewFixtures::markdownMessages().first().id);
        EXPECT_TRUE(session.attachments.isEmpty());
        break;
    case PreviewKind::screenshot:
        EXPECT_EQ(session.attachments.size(), 1);
        EXPECT_EQ(session.messages.size(), 5);
        break;
    }
}

// A variable counts only when its value is exactly "1". With "true" and "1", the alignment value
// is passed over and markdown is chosen; with both set to "1", alignment wins.
INSTANTIATE_TEST_SUITE_P(Environment, PreviewSessionChoice,
    testing::Values(EnvironmentCase {"alignmentWins", "1", "1", PreviewKind::alignment},
        EnvironmentCase {"markdown", nullptr, "1", PreviewKind::markdown},
        EnvironmentCase {"alignmentNotExactlyOne", "true", "1", PreviewKind::markdown},
        EnvironmentCase {"markdownNotExactlyOne", nullptr, "true", PreviewKind::screenshot},
        EnvironmentCase {"markdownYes", nullptr, "yes", PreviewKind::screenshot},
        EnvironmentCase {"neither", nullptr, nullptr, PreviewKind::screenshot}),
    test::CaseName());

TEST_F(PreviewSession, TheScreenshotConversationHoldsTheMockImageInAPrivateFolder)
{
    const ConversationSession session = PreviewSessionFactory::makeSession();
    ASSERT_EQ(session.attachments.size(), 1);
    const ConversationAttachment& attachment = session.attachments.first();
    EXPECT_EQ(attachment.kind, ConversationAttachment::Kind::image);
    EXPECT_EQ(attachment.filename, QStringLiteral("tarnwick-preview.png"));
    EXPECT_EQ(attachment.mimeType, QStringLiteral("image/png"));
    EXPECT_FALSE(attachment.isManagedLocalCopy);
    const QString path = QDir(previewFolder()).filePath(QStringLiteral("tarnwick-preview.png"));
    EXPECT_EQ(attachment.localFileURL, QUrl::fromLocalFile(path));
    // The recorded size must agree with the file on disk, and the next check rules out that both
    // are zero because nothing was written.
    EXPECT_EQ(attachment.byteCount, QFileInfo(path).size());
    EXPECT_GT(attachment.byteCount, 0);
    // Qt lists owner and current user separately, so this is mode 0700: full access for the owner
    // and none for the group or others.
    EXPECT_EQ(QFile::permissions(previewFolder()),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);

    ASSERT_TRUE(attachment.thumbnail.has_value());
    const QImage& image = *attachment.thumbnail;
    EXPECT_EQ(image.size(), QSize(360, 220));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(224, 224, 224)) << "background";
    // The height is subtracted because the position is given from the bottom edge while QImage
    // counts rows from the top: 220 - 157 is row 63, in the upper half. The received bubble below
    // is at 220 - 38, row 182.
    EXPECT_EQ(image.pixelColor(215, 220 - 157), QColor(52, 199, 89)) << "the sent bubble, upper right";
    EXPECT_EQ(image.pixelColor(100, 220 - 38), QColor(194, 194, 194)) << "a received bubble, lower left";
    EXPECT_EQ(QImage(path).size(), QSize(360, 220));

    const QList<ConversationRole> roles {ConversationRole::user, ConversationRole::user, ConversationRole::assistant,
        ConversationRole::user, ConversationRole::assistant};
    ASSERT_EQ(session.messages.size(), roles.size());
    for (qsizetype i = 0; i < roles.size(); ++i) {
        EXPECT_EQ(session.messages[i].role, roles[i]);
        // Only the first message, at index 0, refers to the attachment. It has no text of its own,
        // so the picture is all it shows.
        EXPECT_EQ(session.messages[i].attachmentID.has_value(), i == 0);
    }
    EXPECT_EQ(session.messages.first().attachmentID, attachment.id);
    EXPECT_TRUE(session.messages.first().text.isEmpty());
    EXPECT_NE(PreviewSessionFactory::makeSession().messages.first().id, session.messages.first().id)
        << "made anew on every call";
}

TEST_F(PreviewSession, ThePreviewFileIsReplacedNeverWrittenThrough)
{
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    // Created with mode 0700, so the folder itself gives no reason for refusal and the link inside
    // it is what gets tested.
    ASSERT_EQ(::mkdir(QFile::encodeName(previewFolder()).constData(), 0700), 0);
    const QString path = QDir(previewFolder()).filePath(QStringLiteral("tarnwick-preview.png"));
    // The preview's name already exists as a link to another file. Opening it for writing would
    // follow the link and overwrite the victim.
    ASSERT_TRUE(QFile::link(victim, path));

    const ConversationSession session = PreviewSessionFactory::makeSession();
    // The name now holds a regular file with the picture, while the victim keeps its text. That
    // takes both checks: the link could also vanish after a write had gone through it.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(QImage(path).size(), QSize(360, 220));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
}

TEST_F(PreviewSession, AFolderThatIsNotPrivatelyOursIsNotUsed)
{
    ASSERT_EQ(::mkdir(QFile::encodeName(previewFolder()).constData(), 0777), 0);
    // Gives the folder to another owner, so it exists under the expected name but does not belong
    // to this process. The test needs a process that is allowed to change owners, and it stops
    // here otherwise.
    ASSERT_EQ(::chown(QFile::encodeName(previewFolder()).constData(), 65534, 65534), 0);
    const ConversationAttachment attachment = PreviewSessionFactory::makeSession().attachments.first();
    // Zero bytes and a missing file mean that nothing was stored, yet the attachment is still part
    // of the session.
    EXPECT_EQ(attachment.byteCount, 0);
    EXPECT_FALSE(QFile::exists(attachment.localFileURL->toLocalFile()));
}

TEST_F(PreviewSession, AnUnwritableFolderStillShowsTheMockImage)
{
    QFile plain(runtime.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // A path below a regular file cannot be created, whatever rights the process has, so saving
    // fails even for a privileged user.
    const test::ScopedEnvironmentVariable belowAFile(
        "XDG_RUNTIME_DIR", QFile::encodeName(plain.fileName() + QStringLiteral("/below")));
    const ConversationAttachment attachment = PreviewSessionFactory::makeSession().attachments.first();
    EXPECT_EQ(attachment.filename, QStringLiteral("tarnwick-preview.png"));
    EXPECT_EQ(attachment.byteCount, 0);
    // The thumbnail is held in memory and does not depend on the file, so the conversation can
    // still show the picture.
    ASSERT_TRUE(attachment.thumbnail.has_value());
    EXPECT_EQ(attachment.thumbnail->size(), QSize(360, 220));
}

TEST(PreviewFixtures, TheMarkdownAnswerUsesEveryElement)
{
    const QString answer = PreviewFixtures::markdownMessages().last().text;
    EXPECT_EQ(PreviewFixtures::markdownMessages().last().role, ConversationRole::assistant);
    for (const char* element :
        {"\n# ", "\n## ", "\n### ", "**", "***", "~~", "`", "\n---\n", "\n> ", "\n  - ", "\n   1. ", "- [x] ", "- [ ] ",
            "](https://", "| ---: |", "```python", "```json", " $E", "\n$$\n", "<div style="}) {
        // Elements that start with a line break cannot match on the first line of the answer, so
        // its start is compared with the trimmed marker: "\n# " becomes "#" there.
        EXPECT_TRUE(
            answer.contains(QString::fromUtf8(element)) || answer.startsWith(QString::fromUtf8(element).trimmed()))
            << element;
    }
}

} // namespace
} // namespace tarnwick
