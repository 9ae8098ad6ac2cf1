/*
 * Checks that followText() makes one string equal to another and returns whether it had to change
 * it. The followed text must stay unshared, because an append to a shared QString first copies the
 * whole string, which is costly for a text that grows piece by piece.
 */
#include "support/FollowText.h"

#include "support/CaseName.h"

#include <QString>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

struct FollowCase {
    const char* name;
    QString copy;
    QString text;
    bool changes;
};

using test::PrintTo;

class FollowTextTest : public testing::TestWithParam<FollowCase> { };

TEST_P(FollowTextTest, EndsEqualToTheTextWithoutSharingIt)
{
    QString copy = GetParam().copy;
    // Held by nobody else, as the conversation's own text is.
    const QString text = QStringView(GetParam().text).toString();
    EXPECT_EQ(followText(copy, text), GetParam().changes);
    EXPECT_EQ(copy, text);
    // Its owner can append to it in place (an empty text has no string to share).
    EXPECT_TRUE(text.isEmpty() || text.isDetached());
}

// The rows cover growing, shrinking, replacing and emptying. "abc" against "abd" has equal
// lengths, so comparing sizes alone would miss the change.
INSTANTIATE_TEST_SUITE_P(Cases, FollowTextTest,
    testing::Values(FollowCase {"grown", u"The answer"_s, u"The answer goes on"_s, true},
        FollowCase {"from nothing", QString(), u"The"_s, true}, FollowCase {"unchanged", u"Same"_s, u"Same"_s, false},
        FollowCase {"shorter", u"Retried answer"_s, u"Re"_s, true},
        FollowCase {"another text", u"The answer"_s, u"A different answer"_s, true},
        FollowCase {"same length, another text", u"abc"_s, u"abd"_s, true},
        FollowCase {"emptied", u"Partial"_s, QString(), true}),
    test::CaseName());

TEST(FollowText, AGrowingTextIsFollowedToTheEnd)
{
    QString answer;
    QString shown;
    // Each round adds one number and a space, so the copy follows many small steps; the last check
    // shows that the final call left the answer unshared.
    for (int delta = 0; delta < 1'000; ++delta) {
        answer += QString::number(delta) + u' ';
        followText(shown, answer);
    }
    EXPECT_EQ(shown, answer);
    EXPECT_TRUE(answer.isDetached());
}

} // namespace
} // namespace tarnwick
