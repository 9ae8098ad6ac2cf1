#include "CaseWatchdog.h"
#include "WidgetPictures.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Every test starts with the same widget look, whatever the test before it changed.
class PinnedWidgetLook final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { test::pinWidgetLook(); }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Qt's own debug output would only clutter test output (its warnings still show); tests check
    // behaviour, not logs.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.*.debug=false"));
    QApplication app(argc, argv);
    auto& listeners = testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new PinnedWidgetLook);
    tarnwick::test::CaseWatchdog watchdog(std::chrono::seconds(TARNWICK_TEST_CASE_TIME_LIMIT));
    listeners.Append(&watchdog);
    const int result = RUN_ALL_TESTS();
    listeners.Release(&watchdog);
    // Network replies and their helpers in Qt's network thread end through deleteLater: let them
    // go before the application tears the network thread down, or the leak check sees them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
