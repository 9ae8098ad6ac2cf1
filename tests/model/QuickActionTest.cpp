/*
 * Checks the table of quick actions through its public functions: the order of the entries, the
 * search over them, and the texts built from an action and what the user typed. The expected order
 * is written out once, and the unfiltered search results are then derived from the table itself.
 * Single actions are looked up by identifier, so the texts don't depend on position. Blank input
 * gets its own expectation in the search, the visible text and the prompt.
 */
#include "model/QuickAction.h"

#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

// Reduces actions to their identifiers and keeps the order, so comparing two lists also checks the
// sequence.
QStringList idsOf(const QList<QuickAction>& actions)
{
    QStringList ids;
    for (const QuickAction& action : actions)
        ids.append(action.id);
    return ids;
}

// The identifier must exist in the table, because the iterator is dereferenced without a
// comparison with the end. The result refers to the element in the list of all() and not to a
// copy.
const QuickAction& actionWithID(const QString& id)
{
    const QList<QuickAction>& all = QuickAction::all();
    return *std::find_if(all.cbegin(), all.cend(), [&id](const QuickAction& action) { return action.id == id; });
}

TEST(QuickAction, TableOrder)
{
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(idsOf(QuickAction::all()),
        (QStringList {u"translate"_s, u"summarize"_s, u"explain"_s, u"extractText"_s, u"rewrite"_s, u"actionItems"_s}));
    EXPECT_EQ(actionWithID(u"actionItems"_s).label, u"Action Items"_s);
    EXPECT_EQ(actionWithID(u"extractText"_s).subtitle, u"Extract readable text"_s);
}

struct FilterCase {
    const char* name;
    QString query;
    QStringList expected;
};

class QuickActionFiltering : public ::testing::TestWithParam<FilterCase> { };

// A query such as "TEXT " is trimmed and lower-cased to "text" before it is compared, which leaves
// extractText.
TEST_P(QuickActionFiltering, MatchesTheTrimmedLowerCasedQuery)
{
    EXPECT_EQ(idsOf(QuickAction::filtered(GetParam().query)), GetParam().expected);
}

std::vector<FilterCase> filterCases()
{
    // Taken from the table, so a new action needs no change in the "empty" and "blank" rows. Where
    // several actions match, as for "ex", they are expected in table order.
    const QStringList everything = idsOf(QuickAction::all());
    return {
        {"empty", QString(), everything},
        {"blank", u"   \n"_s, everything},
        {"identifierPrefix", u"sum"_s, {u"summarize"_s}},
        {"severalFields", u"ex"_s, {u"explain"_s, u"extractText"_s, u"actionItems"_s}},
        {"caseAndBlanksIgnored", u"TEXT "_s, {u"extractText"_s}},
        {"chineseSearchTerm", u"译"_s, {u"translate"_s}},
        {"subtitleWord", u"target"_s, {u"translate"_s}},
        {"chineseWord", u"待办"_s, {u"actionItems"_s}},
        {"nothing", u"zebra"_s, {}},
    };
}

INSTANTIATE_TEST_SUITE_P(Queries, QuickActionFiltering, ::testing::ValuesIn(filterCases()), test::CaseName());

TEST(QuickAction, VisibleText)
{
    const QuickAction& summarize = actionWithID(u"summarize"_s);
    // Blank text adds nothing, not even the separator; " hello\n" is trimmed and joined to the
    // label with " - ".
    EXPECT_EQ(summarize.visibleText(u"  "_s), u"Summarize"_s);
    EXPECT_EQ(summarize.visibleText(u" hello\n"_s), u"Summarize - hello"_s);
}

// The label and instruction are repeated here in full, so a change of wording in the table fails
// the test.
struct PromptCase {
    const char* name; // the action's identifier
    const char* label;
    const char* taskInstruction;
};

class QuickActionPrompt : public ::testing::TestWithParam<PromptCase> { };

TEST_P(QuickActionPrompt, WrapsTheTypedTextInTheActionsInstruction)
{
    const PromptCase& row = GetParam();
    // The part of the prompt that doesn't depend on the typed text, up to and including the
    // opening quotes.
    const QString head = u"Quick action: "_s + QString::fromUtf8(row.label)
        + u"\n"
          "\n"
          "Task:\n"_s
        + QString::fromUtf8(row.taskInstruction)
        + u"\n"
          "\n"
          "Target handling:\n"
          "If this conversation includes attached images or files, treat the attached content as the primary target.\n"
          "Treat the user's typed text below as additional instructions for applying the action.\n"
          "If there are no attachments, treat the user's typed text as the primary target content.\n"
          "\n"
          "User typed text:\n"
          "\"\"\"\n"_s;
    const QuickAction& action = actionWithID(QString::fromUtf8(row.name));
    // Text of nothing but blanks is replaced by "(empty)", so the quoted block is never left
    // without content.
    EXPECT_EQ(action.modelPrompt(u" \n "_s), head + u"(empty)\n\"\"\""_s);
    EXPECT_EQ(action.modelPrompt(u"  Bonjour\n"_s), head + u"Bonjour\n\"\"\""_s);
}

INSTANTIATE_TEST_SUITE_P(EveryAction, QuickActionPrompt,
    ::testing::Values(PromptCase {"translate", "Translate",
                          "Translate the target content. If the source is Chinese, translate it into English; "
                          "otherwise translate it into Simplified Chinese. Preserve meaning, tone, names, numbers, "
                          "and formatting where practical."},
        PromptCase {"summarize", "Summarize",
            "Summarize the target content into concise bullets, preserving important names, numbers, decisions, and "
            "visible context."},
        PromptCase {"explain", "Explain",
            "Explain the target content clearly in simpler terms. Preserve important details and call out any "
            "assumptions."},
        PromptCase {"extractText", "Extract Text",
            "Extract the readable text from the target content. Preserve order and structure where practical, and "
            "do not invent missing text."},
        PromptCase {"rewrite", "Rewrite",
            "Rewrite the target content for clarity while preserving the original meaning, facts, tone "
            "requirements, names, and numbers."},
        PromptCase {"actionItems", "Action Items",
            "Extract action items from the target content. Include tasks, owners, dates, blockers, and next steps "
            "when they are present; mark missing owners or dates as unspecified."}),
    test::CaseName());

TEST(QuickAction, ModelPromptKeepsInnerLineBreaks)
{
    // Trimming applies to the ends of the whole text: the blank before "first" and the one after
    // "line" go, the line break between the two lines stays.
    const QString prompt = actionWithID(u"rewrite"_s).modelPrompt(u"\n first line\nsecond line \n"_s);
    EXPECT_TRUE(prompt.startsWith(u"Quick action: Rewrite\n\nTask:\nRewrite the target content"_s));
    EXPECT_TRUE(prompt.endsWith(u"User typed text:\n\"\"\"\nfirst line\nsecond line\n\"\"\""_s))
        << prompt.toStdString();
}

} // namespace
} // namespace tarnwick
