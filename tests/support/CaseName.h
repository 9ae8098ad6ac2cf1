#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>

namespace tarnwick::test {

// Case tables: a row of a TEST_P table carries its `name` ("free with billing"), and the table is
// instantiated with CaseName, which makes the test's name of it ("free_with_billing"). A test file
// says `using test::PrintTo;` beside its rows so that GoogleTest prints a row as its name, not as
// its bytes.
template <typename Row>
concept NamedRow = requires(const Row& row)
{
    {
        QString::fromUtf8(row.name)
        } -> std::same_as<QString>;
};

// The name as a test name may spell it: every run of characters other than ASCII letters and
// digits becomes one "_", none at either end.
std::string testName(const QString& name);

struct CaseName {
    template <NamedRow Row> std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        return testName(QString::fromUtf8(info.param.name));
    }
};

template <NamedRow Row> void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

} // namespace tarnwick::test
