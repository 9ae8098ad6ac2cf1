/*
 * Checks that outputPathFromArguments accepts the command line `-i -x PATH` and gives nullopt for
 * the variations listed here, and that captureUsage describes that same form.
 */
#include "platform/capture/CaptureArguments.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

TEST(CaptureArguments, AcceptsTheCaptureServiceCommandLine)
{
    EXPECT_EQ(outputPathFromArguments({u"-i"_s, u"-x"_s, u"/tmp/shot.png"_s}), u"/tmp/shot.png"_s);
    EXPECT_EQ(outputPathFromArguments({u"-i"_s, u"-x"_s, u"-odd name.png"_s}), u"-odd name.png"_s)
        << "the third argument is the path whatever it looks like";
}

struct ArgumentsCase {
    const char* name;
    QStringList arguments;
};

class OtherCommandLine : public ::testing::TestWithParam<ArgumentsCase> { };

TEST_P(OtherCommandLine, IsRejected)
{
    EXPECT_EQ(outputPathFromArguments(GetParam().arguments), std::nullopt);
}

// The cases cover a wrong number of arguments, the right options in the wrong order and a
// different option. "emptyPath" has the right count and options, so only a check of the path
// itself can reject it; otherwise an empty string would come back as a valid result.
INSTANTIATE_TEST_SUITE_P(Arguments, OtherCommandLine,
    ::testing::ValuesIn(std::vector<ArgumentsCase> {
        {"none", {}},
        {"interactiveOnly", {u"-i"_s}},
        {"noPath", {u"-i"_s, u"-x"_s}},
        {"noSilentOption", {u"-i"_s, u"/tmp/shot.png"_s}},
        {"optionsSwapped", {u"-x"_s, u"-i"_s, u"/tmp/shot.png"_s}},
        {"emptyPath", {u"-i"_s, u"-x"_s, QString()}},
        {"extraArgument", {u"-i"_s, u"-x"_s, u"/tmp/shot.png"_s, u"extra"_s}},
        {"otherOption", {u"-c"_s, u"-x"_s, u"/tmp/shot.png"_s}},
    }),
    test::CaseName());

TEST(CaptureArguments, UsageIsOneLine)
{
    EXPECT_EQ(captureUsage(), u"usage: tarnwick-screencapture -i -x PATH"_s);
}

} // namespace
} // namespace tarnwick
