/*
 * Compares the strings that ComposerTexts::make builds from a capture shortcut and a composer
 * purpose. The first two tests hold the purpose at a question and vary the shortcut; the last
 * holds the shortcut and varies the purpose. Together they pin down which texts depend on which
 * argument.
 */
#include "conversation/composer/ComposerTexts.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

TEST(ComposerTexts, NameTheCaptureShortcutForAQuestion)
{
    const ComposerTexts texts = ComposerTexts::make(TarnwickHotKey::defaultCapture(), ComposerPurpose::question);
    // The visible texts join the keys with plus signs, while the accessibility value and the help
    // name them as separate words, so one shortcut is expected in two spellings.
    EXPECT_EQ(texts.placeholder, u"Ask anything \u00b7 Screenshot: Ctrl+Shift+2"_s);
    EXPECT_EQ(texts.placeholderAccessibilityValue, u"Ask anything. Control Shift 2 attaches screenshot."_s);
    EXPECT_EQ(
        texts.shortcutHelp, u"Control Shift 2 attaches screenshot. Return sends. Shift Return inserts a newline."_s);
    EXPECT_EQ(texts.shortcutTooltip,
        u"Ctrl+Shift+2 to attach screenshot \u00b7 Return to send \u00b7 Shift Return for newline"_s);
}

TEST(ComposerTexts, FollowAChangedShortcut)
{
    // Super+Alt+S: Carbon Control and Option with the S key.
    const TarnwickHotKey shortcut {1, TarnwickHotKey::controlModifier | TarnwickHotKey::optionModifier};
    const ComposerTexts texts = ComposerTexts::make(shortcut, ComposerPurpose::question);
    EXPECT_EQ(texts.placeholder, u"Ask anything \u00b7 Screenshot: Super+Alt+S"_s);
    EXPECT_EQ(texts.placeholderAccessibilityValue, u"Ask anything. Super Alt S attaches screenshot."_s);
    // The prefix is enough here: the rest of the help and of the tooltip does not name the
    // shortcut, and the test above compares it in full.
    EXPECT_TRUE(texts.shortcutHelp.startsWith(u"Super Alt S attaches screenshot."_s));
    EXPECT_TRUE(texts.shortcutTooltip.startsWith(u"Super+Alt+S to attach screenshot"_s));
}

TEST(ComposerTexts, AskForWhatAQuickActionNeeds)
{
    const TarnwickHotKey shortcut = TarnwickHotKey::defaultCapture();
    const ComposerTexts question = ComposerTexts::make(shortcut, ComposerPurpose::question);
    const ComposerTexts instructions = ComposerTexts::make(shortcut, ComposerPurpose::quickActionInstructions);
    // Neither quick action placeholder mentions the screenshot shortcut, unlike the one for a
    // question.
    EXPECT_EQ(instructions.placeholder, u"Add instructions, optional"_s);
    EXPECT_EQ(
        instructions.placeholderAccessibilityValue, u"Add optional instructions for the selected quick action."_s);
    const ComposerTexts target = ComposerTexts::make(shortcut, ComposerPurpose::quickActionTarget);
    EXPECT_EQ(target.placeholder, u"Add text to process"_s);
    EXPECT_EQ(target.placeholderAccessibilityValue, u"Add text for the selected quick action to process."_s);
    // Comparing with the question's texts, rather than with literals, shows that the purpose
    // leaves help and tooltip unchanged.
    for (const ComposerTexts& texts : {instructions, target}) {
        EXPECT_EQ(texts.shortcutHelp, question.shortcutHelp) << "the help always names the shortcut";
        EXPECT_EQ(texts.shortcutTooltip, question.shortcutTooltip);
    }
}

} // namespace
} // namespace tarnwick
