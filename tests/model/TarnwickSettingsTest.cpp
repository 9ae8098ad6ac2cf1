/*
 * Checks the text the settings compose for the assistant, the raw values and titles of the
 * preference enumerations, and the lookup of the desktop directory. The free instructions() yields
 * the part for one style, and settings.instructions() puts that part first and adds further parts
 * after a blank line, so the settings test takes the style part from the free function and spells
 * out just what follows it. Expected wording is written out here, so a reworded text has to be
 * changed in both places. The directory test works on the process environment and a temporary
 * tree.
 */
#include "model/TarnwickSettings.h"

#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

const QString withAttachments
    = u"Use the provided attachments in the message timeline as context for the relevant turns."_s;
const QString withoutAttachments
    = u"No attachment context is currently available; do not assume screenshots, files, or "
      "visual context unless the user adds them."_s;
// Comes last in the standard style and ends no other style, which the loop over the styles relies
// on.
const QString closing = u"Match the level of detail to the user's question."_s;
// Ends in a line break, so the trimmed custom text follows it directly on a line of its own.
const QString preferencesHeader = u"User preferences:\nApply these preferences when they do not conflict with app "
                                  "instructions or the current user request:\n"_s;

TEST(AssistantStyle, Instructions)
{
    EXPECT_EQ(instructions(AssistantStyle::standard, false),
        u"You are a clear, direct assistant. Answer in Markdown. "_s + withoutAttachments + u' ' + closing);
    // This style stops after the attachment sentence: no closing, and no trailing space either.
    EXPECT_EQ(instructions(AssistantStyle::concise, true),
        u"You are a concise assistant. Answer in clear, direct Markdown. Keep responses brief unless the user "
        "explicitly asks for detail. Use short paragraphs or bullets with real line breaks; do not compress "
        "everything into one paragraph. "_s
            + withAttachments);
    // Covers the styles whose text is not spelled out above. A style added to allCases is checked
    // here without further work, and the trace names the one that fails.
    for (const AssistantStyle style : allCases<AssistantStyle>()) {
        SCOPED_TRACE(rawValue(style).toStdString());
        EXPECT_EQ(instructions(style, true).endsWith(closing), style == AssistantStyle::standard);
        EXPECT_TRUE(instructions(style, false).contains(withoutAttachments));
    }
}

TEST(TarnwickSettings, InstructionText)
{
    TarnwickSettings settings;
    const QString stylePart = instructions(AssistantStyle::standard, true);
    EXPECT_EQ(settings.instructions(true), stylePart) << "one part by default";

    // Text of nothing but white space counts as empty, so the preferences header has to be left
    // out along with it.
    settings.customInstructions = u" \n\t\n "_s;
    EXPECT_EQ(settings.instructions(true), stylePart) << "blank custom instructions add nothing";

    // With both parts present the order is style, format, preferences. The custom text is trimmed
    // on the way in: "  terse\n" appears as "terse".
    settings.responseFormatPreference = ResponseFormatPreference::preferParagraphs;
    settings.customInstructions = u"  terse\n"_s;
    EXPECT_EQ(settings.instructions(true),
        stylePart
            + u"\n\nPrefer short paragraphs except when the user asks for steps, checklists, or itemized comparisons."
              "\n\n"_s
            + preferencesHeader + u"terse"_s);
    EXPECT_EQ(settings.customInstructions, u"  terse\n"_s) << "the value itself keeps its white space";

    // Clearing the custom text drops the header again, leaving two parts. Comparing the whole
    // string is what shows that the model and the verbosity leave no trace.
    settings.responseFormatPreference = ResponseFormatPreference::preferLists;
    settings.customInstructions.clear();
    settings.assistantStyle = AssistantStyle::detailed;
    settings.defaultModel = TarnwickModel::gpt55;
    settings.responseVerbosity = ResponseVerbosity::high;
    EXPECT_EQ(settings.instructions(false),
        instructions(AssistantStyle::detailed, false)
            + u"\n\nWhen an answer has multiple points, prefer Markdown bullets or numbered lists."_s)
        << "model and verbosity never appear";
}

TEST(PreferenceEnumerations, RawValuesAndTitles)
{
    // The raw value differs from the enumerator here, as default is a C++ keyword. Lookup is
    // exact: another case or the enumerator's own name gives nullopt.
    EXPECT_EQ(fromRawValue<AssistantStyle>(u"default"), AssistantStyle::standard);
    EXPECT_EQ(fromRawValue<AssistantStyle>(u"Default"), std::nullopt);
    EXPECT_EQ(fromRawValue<AssistantStyle>(u"standard"), std::nullopt);
    EXPECT_EQ(fromRawValue<ResponseFormatPreference>(u"auto"), ResponseFormatPreference::automatic);
    EXPECT_EQ(fromRawValue<ResponseFormatPreference>(u"preferlists"), std::nullopt);
    EXPECT_EQ(fromRawValue<ReasoningEffort>(u"high"), ReasoningEffort::high);
    EXPECT_EQ(fromRawValue<ResponseVerbosity>(u"Low"), std::nullopt);

    // Joining each raw value to its title pins the order of allCases as well as both texts.
    QStringList styles;
    for (const AssistantStyle style : allCases<AssistantStyle>())
        styles << rawValue(style) + u'=' + popupTitle(style);
    EXPECT_EQ(styles,
        (QStringList {u"default=Default"_s, u"concise=Concise"_s, u"professional=Professional"_s,
            u"friendly=Friendly"_s, u"detailed=Detailed"_s}));

    QStringList formats;
    for (const ResponseFormatPreference format : allCases<ResponseFormatPreference>())
        formats << rawValue(format) + u'=' + popupTitle(format);
    EXPECT_EQ(formats,
        (QStringList {u"auto=Auto"_s, u"preferLists=Prefer Lists"_s, u"preferParagraphs=Prefer Paragraphs"_s}));

    // Both enumerations go into one list: the first three entries are verbosities, the last three
    // efforts.
    QStringList levels;
    for (const ResponseVerbosity verbosity : allCases<ResponseVerbosity>())
        levels << rawValue(verbosity) + u'=' + popupTitle(verbosity);
    for (const ReasoningEffort effort : allCases<ReasoningEffort>())
        levels << rawValue(effort) + u'=' + popupTitle(effort);
    EXPECT_EQ(levels,
        (QStringList {
            u"low=Low"_s, u"medium=Medium"_s, u"high=High"_s, u"low=Low"_s, u"medium=Medium"_s, u"high=High"_s}));
}

TEST(TarnwickSettings, DefaultDesktopDirectory)
{
    // Both variables point into the temporary tree, so the result does not depend on the account
    // running the test. With no user-dirs.dirs there yet, the answer falls back to Desktop below
    // HOME.
    QTemporaryDir root;
    const test::ScopedEnvironmentVariable home("HOME", root.path().toUtf8());
    const test::ScopedEnvironmentVariable config("XDG_CONFIG_HOME", root.filePath(u"config"_s).toUtf8());
    EXPECT_EQ(TarnwickSettings::defaultDesktopDirectory(), QUrl::fromLocalFile(root.filePath(u"Desktop"_s)));

    // The file appears between two calls in one process, so a result kept from the first call
    // would fail. $HOME inside the value has to be expanded.
    test::writeFile(root.filePath(u"config/user-dirs.dirs"_s), "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(TarnwickSettings::defaultDesktopDirectory(), QUrl::fromLocalFile(root.filePath(u"Schreibtisch"_s)))
        << "evaluated afresh at each call";
}

} // namespace
} // namespace tarnwick
