/*
 * Checks how a conversation session, a question, the web search flag and the settings turn into
 * the body of a responses request. Most tests fill a ConversationSession in memory, take
 * attachments from the fixture, and then look either at the structs from makeInput and
 * makeRequestBody or at the JSON that sent() parses back. A test that wants an attachment in the
 * input appends it to the session's attachments and also appends a message naming it. The two
 * parameterized suites at the end call dataURLString directly and tell missing attachment data
 * from a file that cannot be read.
 */
#include "ConversationFixture.h"

#include "backend/ResponsesClientError.h"
#include "backend/ResponsesRequestBody.h"
#include "support/CaseName.h"
#include "support/TestFiles.h"

#include <QDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using test::PrintTo;

using Kind = ConversationAttachment::Kind;
using test::ConversationFixture;

// Sums up a message as its role and item types, for example "user: input_text, input_image". Text
// and data are left out, so tests compare those separately.
QString itemTypes(const ResponsesRequestInputMessage& message)
{
    QStringList types;
    for (const auto& item : message.content)
        types.append(item.type);
    return message.role + u": "_s + types.join(u", "_s);
}

// The body as the backend reads it.
nlohmann::ordered_json sent(const ResponsesRequestBody& body)
{
    const QByteArray text = body.encoded();
    // ordered_json keeps object members in the order they were sent, so the dump() comparisons
    // below also pin down that order. Text that is not valid JSON makes parse throw, which fails
    // the calling test.
    return nlohmann::ordered_json::parse(text.cbegin(), text.cend());
}

// Gives one string per message in input order, so a single comparison covers the number of
// messages, their order, their roles and their item types.
QStringList shape(const QList<ResponsesRequestInputMessage>& input)
{
    QStringList result;
    for (const auto& message : input)
        result.append(itemTypes(message));
    return result;
}

class ResponsesRequestBodyTest : public ::testing::Test {
protected:
    // Starts each session with empty lists and a new random identifier; a test that compares the
    // identifier has to set its own.
    ConversationSession session(TarnwickModel model = TarnwickModel::gpt54Mini) const
    {
        return {QUuid::createUuid(), std::nullopt, model, {}, {}};
    }

    ConversationFixture fixture;
};

TEST_F(ResponsesRequestBodyTest, ExtendedCacheRetentionOnlyForModelsThatSupportIt)
{
    const auto quality = sent(makeRequestBody(session(TarnwickModel::gpt55), u"q"_s, true, {}));
    EXPECT_EQ(quality.at("prompt_cache_retention"), "24h");
    EXPECT_EQ(quality.at("model"), "gpt-5.5");
    const auto fast = sent(makeRequestBody(session(TarnwickModel::gpt54Mini), u"q"_s, true, {}));
    // The key has to be absent altogether: contains() would still be true for a null value.
    EXPECT_FALSE(fast.contains("prompt_cache_retention"));
    EXPECT_EQ(fast.at("model"), "gpt-5.4-mini");
}

TEST_F(ResponsesRequestBodyTest, WebSearchAddsTheToolAndItsChoice)
{
    const auto with = sent(makeRequestBody(session(), u"q"_s, true, {}));
    EXPECT_EQ(with.at("tools").dump(), R"([{"type":"web_search"}])");
    EXPECT_EQ(with.at("tool_choice"), "auto");
    // The tool choice has to go together with the tools, so switching web search off removes both
    // keys.
    const auto without = sent(makeRequestBody(session(), u"q"_s, false, {}));
    EXPECT_FALSE(without.contains("tools"));
    EXPECT_FALSE(without.contains("tool_choice"));
}

TEST_F(ResponsesRequestBodyTest, ConversationKeyFollowsTheModelAndIdentifier)
{
    ConversationSession conversation = session(TarnwickModel::gpt55);
    // Given in upper case with braces, while the expected keys carry the identifier in lower case
    // without them.
    conversation.id = QUuid(u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"_s);
    EXPECT_EQ(conversationKey(conversation), u"tarnwick-gpt-5.5-6f9619ff-8b86-d011-b42d-00c04fc964ff"_s);
    // Only the model changes here, so one conversation gets a different key for each of the two
    // models.
    conversation.model = TarnwickModel::gpt54Mini;
    EXPECT_EQ(conversationKey(conversation), u"tarnwick-gpt-5.4-mini-6f9619ff-8b86-d011-b42d-00c04fc964ff"_s);
    EXPECT_EQ(makeRequestBody(conversation, {}, true, {}).promptCacheKey, conversationKey(conversation));
}

TEST_F(ResponsesRequestBodyTest, InstructionsKnowWhetherAttachmentsAreReferenced)
{
    ConversationSession conversation = session();
    const TarnwickSettings settings;
    // The argument of instructions() stands for whether a message refers to an attachment; the
    // expected text comes from the same settings object, so the wording can change without
    // breaking this test.
    EXPECT_EQ(makeRequestBody(conversation, {}, true, settings).instructions, settings.instructions(false));
    const auto image = fixture.attachment(Kind::image, u"a.png"_s, u"image/png"_s, "png");
    conversation.attachments.append(image);
    EXPECT_EQ(makeRequestBody(conversation, {}, true, settings).instructions, settings.instructions(false))
        << "an attachment no message names is not referenced";
    // The attachment was in the session already; it is the message naming it that switches the
    // instructions.
    conversation.messages.append(ConversationFixture::attachmentMessage(image));
    EXPECT_EQ(makeRequestBody(conversation, {}, true, settings).instructions, settings.instructions(true));
}

TEST_F(ResponsesRequestBodyTest, ReasoningAndVerbosityComeFromTheSettings)
{
    TarnwickSettings settings;
    settings.reasoningEffort = ReasoningEffort::high;
    settings.responseVerbosity = ResponseVerbosity::low;
    const auto json = sent(makeRequestBody(session(), {}, true, settings));
    // Comparing the dumped object, not just one member, also shows that nothing else is sent
    // beside the effort.
    EXPECT_EQ(json.at("reasoning").dump(), R"({"effort":"high"})");
    EXPECT_EQ(json.at("text").dump(), R"({"verbosity":"low"})");
}

TEST_F(ResponsesRequestBodyTest, OneImageMessageAndAQuestionGiveTwoUserMessages)
{
    ConversationSession conversation = session();
    const auto image = fixture.attachment(Kind::image, u"shot.png"_s, u"image/png"_s, "PNG");
    conversation.attachments.append(image);
    conversation.messages.append(ConversationFixture::attachmentMessage(image));
    const auto input = makeInput(conversation, u"What is this?"_s);
    // The attachment message carries a text label ahead of the image, and the question follows as
    // a message of its own.
    EXPECT_EQ(shape(input), (QStringList {u"user: input_text, input_image"_s, u"user: input_text"_s}));
    EXPECT_EQ(input[0].content[0].text, u"Image attachment: shot.png"_s);
    // "UE5H" is Base64 for the three bytes of "PNG"; three bytes fill four characters exactly, so
    // there is no padding.
    EXPECT_EQ(input[0].content[1].imageURL, QByteArray("data:image/png;base64,UE5H"));
    EXPECT_EQ(input[0].content[1].detail, u"auto"_s);
    EXPECT_EQ(input[1].content[0].text, u"What is this?"_s);
}

TEST_F(ResponsesRequestBodyTest, AttachmentTextIsSentUntrimmedUnlessBlank)
{
    ConversationSession conversation = session();
    const auto file = fixture.attachment(Kind::file, u"notes.txt"_s, u"text/plain"_s, "abc");
    conversation.attachments.append(file);
    // Only white space, so this message should yield just the label and the file.
    conversation.messages.append(ConversationFixture::attachmentMessage(file, u" \n\t "_s));
    conversation.messages.append(ConversationFixture::attachmentMessage(file, u"  word \n"_s));
    const auto input = makeInput(conversation, {});
    // The first message has two items and the second three, because its text is not blank. The
    // last entry is the empty question.
    EXPECT_EQ(shape(input),
        (QStringList {
            u"user: input_text, input_file"_s, u"user: input_text, input_text, input_file"_s, u"user: input_text"_s}));
    EXPECT_EQ(input[0].content[0].text, u"File attachment: notes.txt"_s);
    EXPECT_EQ(input[0].content[1].filename, u"notes.txt"_s);
    EXPECT_EQ(input[0].content[1].fileData, QByteArray("data:text/plain;base64,YWJj"));
    // Blankness only decides whether the text is sent; the spaces and the line break around "word"
    // have to survive.
    EXPECT_EQ(input[1].content[0].text, u"  word \n"_s);
}

TEST_F(ResponsesRequestBodyTest, MessagesBecomeInputInOrder)
{
    ConversationSession conversation = session();
    ConversationMessage quickAction = ConversationFixture::message(ConversationRole::user, u"Summarize"_s);
    // When modelText is set it is sent in place of the visible text, as the check on input[2]
    // shows.
    quickAction.modelText = u"Quick action: Summarize"_s;
    ConversationMessage orphan = ConversationFixture::message(ConversationRole::assistant, u"lost"_s);
    // No attachment in the session has this identifier, so the whole message is left out, its text
    // "lost" included.
    orphan.attachmentID = QUuid::createUuid();
    conversation.messages = {ConversationFixture::message(ConversationRole::user, u"Hi"_s),
        ConversationFixture::message(ConversationRole::assistant, u"Hello!"_s), orphan, quickAction,
        ConversationFixture::message(ConversationRole::assistant, {})};
    // Five messages go in and the orphan drops out, which leaves four; the empty question makes
    // the fifth entry.
    const auto input = makeInput(conversation, {});
    EXPECT_EQ(shape(input),
        (QStringList {u"user: input_text"_s, u"assistant: output_text"_s, u"user: input_text"_s,
            u"assistant: output_text"_s, u"user: input_text"_s}));
    EXPECT_EQ(input[1].content[0].text, u"Hello!"_s);
    EXPECT_EQ(input[2].content[0].text, u"Quick action: Summarize"_s);
    // An assistant message without text keeps its place as an empty output_text item.
    EXPECT_EQ(input[3].content[0].text, QString());
    EXPECT_EQ(input[4].content[0].text, QString()) << "an empty question is still sent";
}

TEST_F(ResponsesRequestBodyTest, AttachmentMessagesAreUserMessagesWhateverTheirRole)
{
    ConversationSession conversation = session();
    const auto image = fixture.attachment(Kind::image, u"a.png"_s, u"image/png"_s, "x");
    conversation.attachments.append(image);
    ConversationMessage message = ConversationFixture::attachmentMessage(image);
    // A plain assistant message would become output_text, but an attachment is sent as input, so
    // the role has to be overridden.
    message.role = ConversationRole::assistant;
    conversation.messages.append(message);
    EXPECT_EQ(makeInput(conversation, {}).first().role, u"user"_s);
}

TEST_F(ResponsesRequestBodyTest, OctetStreamIsNormalisedFromTheFileName)
{
    // The suffix is in upper case on purpose: finding the type must not depend on the case of the
    // file name.
    const auto pdf = fixture.attachment(Kind::file, u"paper.PDF"_s, u"application/octet-stream"_s, "%PDF");
    EXPECT_TRUE(dataURLString(pdf).startsWith("data:application/pdf;base64,"));
    // A specific declared type wins, even though the name and the content both point to PDF.
    const auto declared = fixture.attachment(Kind::file, u"paper.pdf"_s, u"text/x-custom"_s, "%PDF");
    EXPECT_TRUE(dataURLString(declared).startsWith("data:text/x-custom;base64,"));
}

TEST_F(ResponsesRequestBodyTest, ALargeBinaryAttachmentReachesTheBodyWhole)
{
    // One byte more than a multiple of three: 3145729 bytes encode to 4194308 characters ending in
    // "==", so a lost tail or wrong padding shows up.
    QByteArray content(3 * 1024 * 1024 + 1, '\0');
    // 7 shares no factor with 256, so the pattern runs through all 256 byte values before it
    // repeats, zero bytes and values above 127 included.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 % 256);
    ConversationSession conversation = session();
    const auto image = fixture.attachment(Kind::image, u"big.png"_s, u"image/png"_s, content);
    conversation.attachments.append(image);
    conversation.messages.append(ConversationFixture::attachmentMessage(image));
    const auto json = sent(makeRequestBody(conversation, u"q"_s, true, {}));
    // The image is the second content item; the first is its label.
    EXPECT_EQ(json.at("input").at(0).at("content").at(1).at("image_url").get<std::string>(),
        "data:image/png;base64," + content.toBase64().toStdString());
}

struct MissingDataCase {
    const char* name;
    Kind kind;
    QByteArray content; // null: no file at all
};

class MissingAttachmentData : public ResponsesRequestBodyTest,
                              public ::testing::WithParamInterface<MissingDataCase> { };

TEST_P(MissingAttachmentData, IsUnavailable)
{
    const auto attachment = fixture.attachment(GetParam().kind, u"attachment"_s, u"text/plain"_s, GetParam().content);
    // Caught by hand because the kind and the message are both checked, which EXPECT_THROW alone
    // would not do.
    try {
        dataURLString(attachment);
        ADD_FAILURE() << "no error";
    } catch (const ResponsesClientError& error) {
        EXPECT_EQ(error.kind(), ResponsesClientError::Kind::attachmentDataUnavailable);
        EXPECT_STREQ(error.what(), "Attachment data is not available.");
    }
}

// QByteArray() is null while QByteArray("") is empty but not null, so the cases cover an
// attachment without a file and one whose file has no bytes. Both have to give the same error.
INSTANTIATE_TEST_SUITE_P(Attachments, MissingAttachmentData,
    ::testing::Values(MissingDataCase {"pendingImage", Kind::image, QByteArray()},
        MissingDataCase {"emptyFile", Kind::file, QByteArray("")}),
    test::CaseName());

// Where an attachment's file points; none of them can be read.
struct UnreadableCase {
    const char* name;
    // Takes the fixture as an argument because the parameter values are built before a test has
    // its fixture; the path is only worked out inside the test body.
    QString (*make)(const ConversationFixture& fixture);
};

class UnreadableAttachment : public ResponsesRequestBodyTest, public ::testing::WithParamInterface<UnreadableCase> { };

TEST_P(UnreadableAttachment, FailsNamingTheFile)
{
    // The null content leaves the attachment without a file of its own, so the path set next is
    // the one that dataURLString meets.
    ConversationAttachment attachment = fixture.attachment(Kind::file, u"file"_s, u"text/plain"_s, QByteArray());
    attachment.localFileURL = QUrl::fromLocalFile(GetParam().make(fixture));
    try {
        dataURLString(attachment);
        ADD_FAILURE() << "no error";
    } catch (const ResponsesClientError& error) {
        // This handler has to come before the one for std::runtime_error: an unreadable file must
        // not be reported as unavailable data, and the general handler could otherwise take that
        // error in.
        ADD_FAILURE() << "unexpected " << error.what();
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(attachment.localFileURL->toLocalFile())) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableAttachment,
    ::testing::Values(UnreadableCase {"folder",
                          [](const ConversationFixture& fixture) {
                              const QString path = fixture.path(u"folder"_s);
                              // Runs within the test body, so a folder that cannot be made fails
                              // that test instead of passing as a missing file.
                              EXPECT_TRUE(QDir().mkdir(path));
                              return path;
                          }},
        UnreadableCase {"missing", [](const ConversationFixture& fixture) { return fixture.path(u"missing.txt"_s); }},
        // Opening a FIFO for reading would wait for a writer forever.
        UnreadableCase {"fifo",
            [](const ConversationFixture& fixture) {
                const QString path = fixture.path(u"fifo.txt"_s);
                test::makeFifo(path);
                return path;
            }}),
    test::CaseName());

} // namespace
} // namespace tarnwick
