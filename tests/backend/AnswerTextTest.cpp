#include "backend/AnswerText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

TEST(AnswerText, RedactsWhatTheRequestCarried)
{
    struct Case {
        QByteArray body;
        QList<QString> secrets;
        QString text;
    };
    const Case cases[] = {
        {"token=abcdefgh, again abcdefgh", {u"abcdefgh"_s}, u"token=[redacted], again [redacted]"_s},
        {"short word kept", {u"word"_s}, u"short word kept"_s},
        {"two: secret-one secret-two", {u"secret-one"_s, u"secret-two"_s}, u"two: [redacted] [redacted]"_s},
        {"caf\xc3\xa9", {}, u"café"_s},
        {"caf\xe9", {u"whatever-secret"_s}, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answerText(c.body, c.secrets), c.text) << c.body.toStdString();
}

TEST(AnswerText, KeepsAtMostTheLimitEndingOnACharacter)
{
    const QByteArray exact(maxAnswerTextBytes, 'a');
    EXPECT_EQ(answerText(exact, {}), QString::fromLatin1(exact));
    // A three-byte character straddles the limit and is left out whole.
    const QByteArray straddling = QByteArray(maxAnswerTextBytes - 1, 'a') + "\xe2\x82\xac" + "tail";
    EXPECT_EQ(answerText(straddling, {}), QString(maxAnswerTextBytes - 1, u'a'));
    // A body read only up to the read limit may end inside a character: that is no reason to drop it.
    const QByteArray readLimit = QByteArray(answerTextReadBytes - 1, 'b') + "\xe2\x82";
    EXPECT_EQ(answerText(readLimit, {}), QString(maxAnswerTextBytes, u'b'));
}

TEST(AnswerText, ASecretAcrossTheCutLeavesNoPartOfItBehind)
{
    const QString secret = u"tok-1234567890abcdef"_s;
    const QByteArray body = QByteArray(maxAnswerTextBytes - 5, 'a') + secret.toUtf8() + QByteArray(100, 'z');
    EXPECT_EQ(answerText(body, {secret}), QString(maxAnswerTextBytes - 5, u'a') + u"[reda"_s);
}

} // namespace
} // namespace tarnwick
