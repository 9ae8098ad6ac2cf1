#include <QApplication>
#include <QLoggingCategory>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Qt's own warnings would only clutter test output; tests check behaviour, not logs.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.*.debug=false"));
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
