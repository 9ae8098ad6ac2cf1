/*
 * Captures the recorder's log output through a Qt message handler and compares it with the
 * policies set. The handler is a plain function without context, so it hands messages to the test
 * through a vector at namespace level. Handler and filter rules apply to the whole process.
 */
#include "platform/activation/ActivationPolicyRecorder.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <vector>

namespace tarnwick {
namespace {

std::vector<QString> messages;

void collect(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // Other categories may log while the handler is installed, and their messages would upset the
    // exact comparison.
    if (QLatin1String(context.category) == QLatin1String("tarnwick.activation"))
        messages.push_back(message);
}

TEST(ActivationPolicyRecorder, RecordsAndLogsEachChange)
{
    messages.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("tarnwick.activation.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(collect);

    ActivationPolicyRecorder recorder;
    EXPECT_EQ(recorder.activationPolicy(), ActivationPolicy::accessory) << "starts without a window";
    recorder.setActivationPolicy(ActivationPolicy::regular);
    EXPECT_EQ(recorder.activationPolicy(), ActivationPolicy::regular);
    // Repeating the current policy logs nothing, so three calls leave two messages.
    recorder.setActivationPolicy(ActivationPolicy::regular);
    recorder.setActivationPolicy(ActivationPolicy::accessory);
    EXPECT_EQ(recorder.activationPolicy(), ActivationPolicy::accessory);

    qInstallMessageHandler(previous);
    // Replaces the rule set above, so the category's debug output is off again for the next test.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.*.debug=false"));
    EXPECT_EQ(messages,
        (std::vector<QString> {
            QStringLiteral("activation policy: regular"), QStringLiteral("activation policy: accessory")}));
}

TEST(ActivationPolicyRecorder, LogsNothingByDefault)
{
    EXPECT_FALSE(activationPolicyLog().isDebugEnabled());
    EXPECT_TRUE(activationPolicyLog().isInfoEnabled());
}

} // namespace
} // namespace tarnwick
