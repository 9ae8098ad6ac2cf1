#include "conversation/quota/QuotaExceededCard.h"
#include "conversation/text/PlainText.h"
#include "conversation/text/WrappingLabel.h"
#include "support/QtPrinters.h"

#include <QLayout>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

std::optional<TarnwickQuotaSnapshot> tier(const QString& name)
{
    TarnwickQuotaSnapshot quota;
    quota.tier = name;
    return quota;
}

struct WordingCase {
    const char* name;
    std::optional<TarnwickQuotaSnapshot> quota;
    bool signUp;
};

struct StatusCase {
    const char* name;
    QuotaActionStatus status;
    // Empty: no status line.
    QString signUpLine;
    QString upgradeLine;
    ChromeColour lineColour;
    const char* signUpButton;
    const char* upgradeButton;
    bool enabled;
};

const WordingCase wordings[] = {
    {"Anonymous", tier(u"anonymous"_s), true},
    {"AnonymousCapitalised", tier(u"Anonymous"_s), false},
    {"Free", tier(u"free"_s), false},
    {"Pro", tier(u"pro"_s), false},
    {"NoSnapshot", std::nullopt, false},
};

const StatusCase statuses[] = {
    {"Idle", QuotaActionStatus::idle(), {}, {}, SemanticColour::secondaryLabel, "Sign Up", "Upgrade", true},
    {"Opening", QuotaActionStatus::opening(), u"Opening sign-up..."_s, u"Opening upgrade..."_s,
        SemanticColour::secondaryLabel, "Opening...", "Opening...", false},
    {"Completed", QuotaActionStatus::completed(u"Signed in."_s), u"Signed in."_s, u"Signed in."_s,
        SemanticColour::secondaryLabel, "Sign Up", "Upgrade", true},
    {"Failed", QuotaActionStatus::failed(u"Couldn't open the page."_s), u"Couldn't open the page."_s,
        u"Couldn't open the page."_s, SemanticColour::systemRed, "Try Again", "Try Again", true},
};

class QuotaCard : public testing::TestWithParam<std::tuple<WordingCase, StatusCase>> { };

TEST_P(QuotaCard, WordingAndStatus)
{
    const auto& [wording, status] = GetParam();
    int clicks = 0;
    QuotaExceededCardView card(QuotaExceededNotice {wording.quota}, status.status, [&clicks] { ++clicks; });
    const auto* title = card.findChild<WrappingLabel*>(u"quotaTitleLabel"_s);
    const auto* body = card.findChild<WrappingLabel*>(u"quotaBodyLabel"_s);
    const auto* line = card.findChild<WrappingLabel*>(u"quotaStatusLabel"_s);
    QPushButton& button = card.button();

    EXPECT_EQ(card.accessibleName(), u"Tarnwick quota reached"_s);
    if (wording.signUp) {
        EXPECT_EQ(title->text(), u"Sign up to continue"_s);
        EXPECT_EQ(body->text(), u"Anonymous tokens are used up. Free accounts get monthly tokens."_s);
        EXPECT_EQ(button.toolTip(), plainToolTip(u"Sign up for Tarnwick"_s));
        EXPECT_EQ(button.accessibleName(), u"Sign Up for Tarnwick"_s);
        EXPECT_EQ(button.accessibleDescription(), u"Opens Tarnwick sign-up in your browser."_s);
        EXPECT_EQ(button.text(), QString::fromUtf8(status.signUpButton));
    } else {
        EXPECT_EQ(title->text(), u"Upgrade to continue"_s);
        EXPECT_EQ(body->text(), u"Your plan's tokens are used up. Pro adds more monthly tokens."_s);
        EXPECT_EQ(button.toolTip(), plainToolTip(u"Upgrade to Pro"_s));
        EXPECT_EQ(button.accessibleName(), u"Upgrade Tarnwick"_s);
        EXPECT_EQ(button.accessibleDescription(), u"Opens Tarnwick upgrade checkout."_s);
        EXPECT_EQ(button.text(), QString::fromUtf8(status.upgradeButton));
    }
    EXPECT_EQ(body->maximumLines(), 2);
    const QString expectedLine = wording.signUp ? status.signUpLine : status.upgradeLine;
    if (expectedLine.isEmpty()) {
        EXPECT_EQ(line, nullptr);
    } else {
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), expectedLine);
        EXPECT_EQ(line->colour(), status.lineColour);
        EXPECT_TRUE(line->isSingleLine());
    }
    EXPECT_EQ(button.isEnabled(), status.enabled);
    button.click();
    EXPECT_EQ(clicks, status.enabled ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(WordingTimesStatus, QuotaCard,
    testing::Combine(testing::ValuesIn(wordings), testing::ValuesIn(statuses)),
    [](const testing::TestParamInfo<std::tuple<WordingCase, StatusCase>>& testCase) {
        return std::string(std::get<0>(testCase.param).name) + "_" + std::get<1>(testCase.param).name;
    });

TEST(QuotaCardLayout, LongTextsStayWithinTheirLinesAndTheButtonKeepsItsTitle)
{
    QuotaExceededCardView card(QuotaExceededNotice {tier(u"anonymous"_s)},
        QuotaActionStatus::failed(QString(u"A very long failure text "_s).repeated(10)), {});
    card.resize(300, card.heightForWidth(300));
    card.show();
    card.layout()->activate();
    const auto* body = card.findChild<WrappingLabel*>(u"quotaBodyLabel"_s);
    const auto* line = card.findChild<WrappingLabel*>(u"quotaStatusLabel"_s);
    EXPECT_LE(body->displayedText().count(u'\n'), 1);
    EXPECT_EQ(line->displayedText().count(u'\n'), 0);
    EXPECT_TRUE(line->displayedText().endsWith(u'\u2026'));
    EXPECT_GE(card.button().width(), card.button().sizeHint().width());
    EXPECT_LE(card.button().geometry().right(), card.width() - 12);
}

} // namespace
} // namespace tarnwick
