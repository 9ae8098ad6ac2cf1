/*
 * Checks that the callback handed to WindowIconActivationPolicy runs on the first change to
 * regular and not on later ones. Every row replays its list of changes on a fresh policy object,
 * which starts as accessory, then compares the call count and the final policy.
 */
#include "app/WindowIconActivationPolicy.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnwick {
namespace {

struct PolicyCase {
    const char* name;
    std::vector<ActivationPolicy> policies;
    int iconsSet;
};

class WindowIconActivationPolicyTest : public testing::TestWithParam<PolicyCase> { };

TEST_P(WindowIconActivationPolicyTest, SetsTheIconOnceTheApplicationFirstBecomesRegular)
{
    int iconsSet = 0;
    WindowIconActivationPolicy policy([&iconsSet] { ++iconsSet; });
    EXPECT_EQ(policy.activationPolicy(), ActivationPolicy::accessory);
    for (const ActivationPolicy next : GetParam().policies)
        policy.setActivationPolicy(next);
    EXPECT_EQ(iconsSet, GetParam().iconsSet);
    // An idle row has no last element, and back() on an empty vector is undefined, so the starting
    // policy is expected instead.
    EXPECT_EQ(policy.activationPolicy(),
        GetParam().policies.empty() ? ActivationPolicy::accessory : GetParam().policies.back());
}

constexpr ActivationPolicy regular = ActivationPolicy::regular;
constexpr ActivationPolicy accessory = ActivationPolicy::accessory;

// The last row turns regular three times and still expects one call.
INSTANTIATE_TEST_SUITE_P(Policies, WindowIconActivationPolicyTest,
    testing::Values(PolicyCase {"idle", {}, 0}, PolicyCase {"onlyAccessory", {accessory, accessory}, 0},
        PolicyCase {"firstWindow", {regular}, 1},
        PolicyCase {"windowsComeAndGo", {regular, accessory, regular, regular, accessory}, 1}),
    [](const testing::TestParamInfo<PolicyCase>& row) { return row.param.name; });

} // namespace
} // namespace tarnwick
