/*
 * Checks how answerText() turns the raw bytes of a response into text fit to show: decoded from
 * UTF-8, with the given secrets replaced and the length limited. The table covers redaction and
 * decoding, and the later tests the places where the limits cut.
 */
#include "backend/AnswerText.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using test::PrintTo;

struct RedactionCase {
    const char* name;
    QByteArray body;
    QList<QString> secrets;
    QString text;
};

class AnswerTextRedaction : public ::testing::TestWithParam<RedactionCase> { };

TEST_P(AnswerTextRedaction, RemovesWhatTheRequestCarried)
{
    EXPECT_EQ(answerText(GetParam().body, GetParam().secrets), GetParam().text);
}

// A four-letter secret stays, since replacing it could strike ordinary words, while one of eight
// letters goes. Text that is not valid UTF-8 gives an empty result.
INSTANTIATE_TEST_SUITE_P(Bodies, AnswerTextRedaction,
    ::testing::ValuesIn(std::vector<RedactionCase> {
        {"everyOccurrence", "token=abcdefgh, again abcdefgh", {u"abcdefgh"_s}, u"token=[redacted], again [redacted]"_s},
        {"shortWordKept", "short word kept", {u"word"_s}, u"short word kept"_s},
        {"twoSecrets", "two: secret-one secret-two", {u"secret-one"_s, u"secret-two"_s},
            u"two: [redacted] [redacted]"_s},
        {"utf8", "caf\xc3\xa9", {}, u"café"_s},
        {"notUTF8", "caf\xe9", {u"whatever-secret"_s}, QString()},
    }),
    test::CaseName());

TEST(AnswerText, KeepsAtMostTheLimitEndingOnACharacter)
{
    const QByteArray exact(maxAnswerTextBytes, 'a');
    EXPECT_EQ(answerText(exact, {}), QString::fromLatin1(exact));
    // A three-byte character straddles the limit and is left out whole.
    const QByteArray straddling = QByteArray(maxAnswerTextBytes - 1, 'a') + "\xe2\x82\xac" + "tail";
    // The limit minus 1 plus 3 bytes would end 2 bytes past the limit, so only the letters before
    // the character remain.
    EXPECT_EQ(answerText(straddling, {}), QString(maxAnswerTextBytes - 1, u'a'));
    // A body read only up to the read limit may end inside a character: that is no reason to drop it.
    const QByteArray readLimit = QByteArray(answerTextReadBytes - 1, 'b') + "\xe2\x82";
    EXPECT_EQ(answerText(readLimit, {}), QString(maxAnswerTextBytes, u'b'));
}

TEST(AnswerText, ASecretAcrossTheCutLeavesNoPartOfItBehind)
{
    const QString secret = u"tok-1234567890abcdef"_s;
    const QByteArray body = QByteArray(maxAnswerTextBytes - 5, 'a') + secret.toUtf8() + QByteArray(100, 'z');
    // Redaction comes before the cut: 5 bytes are left, which hold "[reda". Cutting first would
    // leave "tok-1", which no longer matches the secret.
    EXPECT_EQ(answerText(body, {secret}), QString(maxAnswerTextBytes - 5, u'a') + u"[reda"_s);
}

} // namespace
} // namespace tarnwick
