/*
 * Checks how single preferences turn into stored text and back. The switch codec accepts exactly
 * the two texts it writes, and the list of stored settings is walked twice: once for clashes
 * between keys, once to feed text that doesn't convert into an existing settings object.
 */
#include "model/StoredSettings.h"

#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

struct OnOffCase {
    const char* name;
    const char16_t* stored;
    // Empty when the text must not be accepted; the encoding check is skipped then.
    std::optional<bool> read;
};

class OnOffCodec : public testing::TestWithParam<OnOffCase> { };

// What a switch stores reads back; anything else keeps the default.
TEST_P(OnOffCodec, ReadsOnlyWhatItWrites)
{
    const QString stored = QString::fromUtf16(GetParam().stored);
    EXPECT_EQ(SettingsCodecs::onOff.decode(stored), GetParam().read);
    if (GetParam().read) {
        EXPECT_EQ(SettingsCodecs::onOff.encode(*GetParam().read), stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, OnOffCodec,
    testing::Values(OnOffCase {"on", u"true", true}, OnOffCase {"off", u"false", false},
        OnOffCase {"capitalised", u"True", std::nullopt}, OnOffCase {"a number", u"1", std::nullopt},
        OnOffCase {"padded", u" true", std::nullopt}, OnOffCase {"empty", u"", std::nullopt}),
    test::CaseName());

TEST(StoredSettings, EachPreferenceHasAKeyOfItsOwnBesideTheShortcuts)
{
    // The shortcut keys are seeded by hand because they aren't part of storedSettings().
    QSet<QString> keys {
        u"captureHotKeyCode"_s, u"captureHotKeyModifiers"_s, u"overlayHotKeyCode"_s, u"overlayHotKeyModifiers"_s};
    for (const StoredSetting& setting : storedSettings()) {
        EXPECT_FALSE(keys.contains(setting.key)) << setting.key.toStdString();
        // Inserted after the check, so two preferences with the same key are caught as well.
        keys.insert(setting.key);
    }
}

TEST(StoredSettings, AValueThatDoesNotConvertLeavesTheMemberAsItWas)
{
    TarnwickSettings settings;
    // Values other than the defaults, 13 and gpt54Mini, so a reset to the default would show.
    settings.chatFontSize = 17;
    settings.defaultModel = TarnwickModel::gpt55;
    for (const StoredSetting& setting : storedSettings())
        setting.read(settings, u"\u00ABnonsense\u00BB"_s);
    EXPECT_EQ(settings.chatFontSize, 17);
    EXPECT_EQ(settings.defaultModel, TarnwickModel::gpt55);
    EXPECT_EQ(settings.customInstructions, u"\u00ABnonsense\u00BB"_s) << "text is kept as it is";
}

} // namespace
} // namespace tarnwick
