/*
 * Checks the card shown when the token quota is used up: its wording, its status line, its button
 * and its layout at several widths. The first test crosses each quota with each action status,
 * because the quota picks between the sign-up and upgrade wording while the status picks the line,
 * its colour and the button's state. The layout tests use the anonymous wording with a status
 * message and compare the text a label displays with the text it was given. Labels are found by
 * object name, so renaming one in the card breaks the lookups here.
 */
#include "conversation/quota/QuotaExceededCard.h"
#include "conversation/text/PlainText.h"
#include "conversation/text/WrappingLabel.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/WidgetPictures.h"

#include <QLayout>
#include <QPushButton>

#include <gtest/gtest.h>

#include <tuple>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

using test::PrintTo;

// Sets the tier alone; the other fields keep their defaults.
std::optional<TarnwickQuotaSnapshot> tier(const QString& name)
{
    TarnwickQuotaSnapshot quota;
    quota.tier = name;
    return quota;
}

struct WordingCase {
    const char* name;
    std::optional<TarnwickQuotaSnapshot> quota;
    // True for the exact tier "anonymous". The comparison is case-sensitive, so "Anonymous" gets
    // the upgrade wording, as does a card without a snapshot.
    bool signUp;
};

struct StatusCase {
    const char* name;
    QuotaActionStatus status;
    // Empty: no status line.
    QString signUpLine;
    // Differs from signUpLine in the Opening row, where the line names the page being opened;
    // completed and failed messages are shown as given for both wordings.
    QString upgradeLine;
    // Not compared in the Idle row, which has no line.
    ChromeColour lineColour;
    const char* signUpButton;
    const char* upgradeButton;
    // False while opening, so that a second click can't start the action again.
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
    // The callback counts clicks in a local, which outlives the card because it is declared first.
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
        // The label must be absent, not just empty, when there is nothing to say.
        EXPECT_EQ(line, nullptr);
    } else {
        // Stops the test here, since the checks below dereference the pointer.
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), expectedLine);
        EXPECT_EQ(line->colour(), status.lineColour);
        EXPECT_TRUE(line->isSingleLine());
    }
    EXPECT_EQ(button.isEnabled(), status.enabled);
    button.click();
    // QPushButton::click() does nothing on a disabled button, so the Opening rows expect 0.
    EXPECT_EQ(clicks, status.enabled ? 1 : 0);
}

// Five wordings times four statuses make 20 tests.
INSTANTIATE_TEST_SUITE_P(WordingTimesStatus, QuotaCard,
    testing::Combine(testing::ValuesIn(wordings), testing::ValuesIn(statuses)), test::PrintedName());

TEST(QuotaCardLayout, LongTextsStayWithinTheirLinesAndTheButtonKeepsItsTitle)
{
    // Ten repeats of the failure text are far too long for one line at 300 px, which forces the
    // cut checked below.
    QuotaExceededCardView card(QuotaExceededNotice {tier(u"anonymous"_s)},
        QuotaActionStatus::failed(QString(u"A very long failure text "_s).repeated(10)), {});
    card.resize(300, card.heightForWidth(300));
    card.show();
    // Applies the layout at once instead of waiting for the event loop, so the geometry read below
    // is current.
    card.layout()->activate();
    const auto* body = card.findChild<WrappingLabel*>(u"quotaBodyLabel"_s);
    const auto* line = card.findChild<WrappingLabel*>(u"quotaStatusLabel"_s);
    // One line break at most means two lines at most, the body's limit.
    EXPECT_LE(body->displayedText().count(u'\n'), 1);
    EXPECT_EQ(line->displayedText().count(u'\n'), 0);
    // The ellipsis shows that the text was cut, not wrapped or clipped.
    EXPECT_TRUE(line->displayedText().endsWith(u'\u2026'));
    // The status text has to give way, not the button: its title needs the full size hint.
    EXPECT_GE(card.button().width(), card.button().sizeHint().width());
    // The button's last column may be at most 288 on the 300 px card, which keeps it off the right
    // edge.
    EXPECT_LE(card.button().geometry().right(), card.width() - 12);
}

struct CardWidthCase {
    const char* name;
    int width;
    // Whether the button goes under the texts; expected at 310 px and not at 600 px.
    bool buttonBelow;
};

class QuotaCardWidths : public testing::TestWithParam<std::tuple<CardWidthCase, ::test::Theme>> { };

// An overlay's card is too narrow for the texts beside the button: the button goes below them, and
// the texts wrap within their lines instead of being cut.
TEST_P(QuotaCardWidths, ShowTheTextsWhole)
{
    const auto& [row, theme] = GetParam();
    ::test::applyTheme(theme);
    QWidget window;
    window.setAutoFillBackground(true);
    // The window owns the card and deletes it when the test ends.
    auto* card = new QuotaExceededCardView(QuotaExceededNotice {tier(u"anonymous"_s)},
        QuotaActionStatus::completed(u"Signed in. Try sending your message again."_s), {}, &window);
    // The height is asked for at this very width, as wrapped text makes one depend on the other.
    // The 10 px offset and the 20 px added to the window leave an even border.
    card->setGeometry(10, 10, row.width, card->heightForWidth(row.width));
    window.resize(row.width + 20, card->height() + 20);
    window.show();
    card->layout()->activate();
    const auto* body = card->findChild<WrappingLabel*>(u"quotaBodyLabel"_s);
    const auto* line = card->findChild<WrappingLabel*>(u"quotaStatusLabel"_s);
    // Wrapping adds line breaks to the displayed text; with those removed it must equal the
    // original, which a cut with an ellipsis would not.
    EXPECT_EQ(body->displayedText().remove(u'\n'), body->text()) << body->displayedText().toStdString();
    EXPECT_EQ(line->displayedText(), line->text());
    const QRect button = card->button().geometry();
    // Compares both ways: the narrow card must have the button below the status line and the wide
    // one must not.
    EXPECT_EQ(button.top() > line->geometry().bottom(), row.buttonBelow);
    EXPECT_TRUE(card->rect().contains(button));
    EXPECT_GE(card->height(), card->layout()->heightForWidth(row.width));
    ::test::saveWidgetPicture(window);
}

// Two widths times two themes; a picture is saved for each of the four.
INSTANTIATE_TEST_SUITE_P(Widths, QuotaCardWidths,
    testing::Combine(testing::Values(CardWidthCase {"overlay", 310, true}, CardWidthCase {"mainWindow", 600, false}),
        testing::Values(::test::Theme::light, ::test::Theme::dark)),
    test::PrintedName());

} // namespace
} // namespace tarnwick
