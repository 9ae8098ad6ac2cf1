#include "conversation/markdown/MarkdownServices.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(MarkdownServicesTest, SharedSetEndsWhenTheApplicationQuits)
{
    const std::weak_ptr<ScriptService> math = MarkdownServices::shared().math;
    const std::weak_ptr<AnswerImageLoader> images = MarkdownServices::shared().images;
    ASSERT_FALSE(math.expired());
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_TRUE(math.expired());
    EXPECT_TRUE(images.expired());
    // Asked for again, there is a new set.
    EXPECT_NE(MarkdownServices::shared().math, nullptr);
}

} // namespace
} // namespace tarnwick
