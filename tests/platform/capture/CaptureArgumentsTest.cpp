#include "platform/capture/CaptureArguments.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace Qt::StringLiterals;

TEST(CaptureArguments, AcceptsTheCaptureServiceCommandLine)
{
    EXPECT_EQ(outputPathFromArguments({u"-i"_s, u"-x"_s, u"/tmp/shot.png"_s}), u"/tmp/shot.png"_s);
    EXPECT_EQ(outputPathFromArguments({u"-i"_s, u"-x"_s, u"-odd name.png"_s}), u"-odd name.png"_s)
        << "the third argument is the path whatever it looks like";
}

TEST(CaptureArguments, RejectsEveryOtherCommandLine)
{
    const QList<QStringList> cases = {
        {},
        {u"-i"_s},
        {u"-i"_s, u"-x"_s},
        {u"-i"_s, u"/tmp/shot.png"_s},
        {u"-x"_s, u"-i"_s, u"/tmp/shot.png"_s},
        {u"-i"_s, u"-x"_s, QString()},
        {u"-i"_s, u"-x"_s, u"/tmp/shot.png"_s, u"extra"_s},
        {u"-c"_s, u"-x"_s, u"/tmp/shot.png"_s},
    };
    for (const QStringList& arguments : cases)
        EXPECT_EQ(outputPathFromArguments(arguments), std::nullopt) << arguments.join(u' ').toStdString();
}

TEST(CaptureArguments, UsageIsOneLine)
{
    EXPECT_EQ(captureUsage(), u"usage: tarnwick-screencapture -i -x PATH"_s);
}

} // namespace
} // namespace tarnwick
