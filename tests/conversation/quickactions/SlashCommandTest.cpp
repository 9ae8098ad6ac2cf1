/*
 * Checks how composer text is split into a slash command's query and the text after it. One table
 * feeds the same text to both functions, which agree in each row on whether there is a command at
 * all. Blanks may come before the slash, but another character there means no command.
 */
#include "conversation/quickactions/SlashCommand.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace tarnwick {
namespace {

struct SlashCase {
    // Used as the test's name, so it must be unique in the table and made of letters, digits or
    // underscores.
    const char* name;
    QString text;
    // No value means no command; an empty string means a slash with no word after it, as in "/
    // rest".
    std::optional<QString> query;
    std::optional<QString> rest;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in place of its raw
// bytes.
void PrintTo(const SlashCase& row, std::ostream* out)
{
    *out << row.name;
}

class SlashCommandTable : public testing::TestWithParam<SlashCase> { };

TEST_P(SlashCommandTable, FindsTheQueryAndTheRest)
{
    EXPECT_EQ(SlashCommand::query(GetParam().text), GetParam().query);
    EXPECT_EQ(SlashCommand::textAfterCommand(GetParam().text), GetParam().rest);
}

// U+1F600 and U+20BB7 are surrogate pairs in UTF-16.
INSTANTIATE_TEST_SUITE_P(Composer, SlashCommandTable,
    testing::Values(SlashCase {"LoneSlash", u"/"_s, u""_s, u""_s},
        SlashCase {"LeadingBlanks", u"  /tr"_s, u"tr"_s, u""_s},
        SlashCase {"LeadingLineBreakAndTab", u"\n\t/sum"_s, u"sum"_s, u""_s},
        SlashCase {"SlashAfterAnotherCharacter", u"a /tr"_s, std::nullopt, std::nullopt},
        SlashCase {"WordThatMatchesNothing", u"/xyz"_s, u"xyz"_s, u""_s},
        SlashCase {"RestIsTrimmed", u"/tr  rest  "_s, u"tr"_s, u"rest"_s},
        SlashCase {"RestKeepsInnerLines", u"/sum first\n\nsecond \n"_s, u"sum"_s, u"first\n\nsecond"_s},
        SlashCase {"SlashAfterABlankWord", u"/ rest"_s, u""_s, u"rest"_s},
        SlashCase {"NoBreakSpaceEndsTheWord", u"/tr\u00a0rest"_s, u"tr"_s, u"rest"_s},
        SlashCase {"SurrogatePairsInTheWord", u"/\U0001F600x\U00020BB7 y"_s, u"\U0001F600x\U00020BB7"_s, u"y"_s},
        SlashCase {"SurrogatePairsInTheRest", u"/tr \U0001F600 \U00020BB7 "_s, u"tr"_s, u"\U0001F600 \U00020BB7"_s},
        SlashCase {"SurrogatePairBeforeTheSlash", u"\U0001F600/tr"_s, std::nullopt, std::nullopt},
        SlashCase {"Empty", u""_s, std::nullopt, std::nullopt},
        SlashCase {"OnlyBlanks", u" \n "_s, std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<SlashCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace tarnwick
