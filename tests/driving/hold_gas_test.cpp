// A new player's first instinct, holding only the throttle, must not flip any new vehicle on
// level 1's opening stretch: the nose may lift, the car comes down and drives on past 150 m.
#include "support/lab_run.h"

namespace rov::testing {
namespace {

struct HoldGasCase {
    int vehicle;
    const char* name;
};

class HoldGasStart : public test_support::LabRunTest, public ::testing::WithParamInterface<HoldGasCase> {};

TEST_P(HoldGasStart, PassesTheFirst150MetresOnItsWheels) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(::testing::Message() << GetParam().name << " seed " << seed);
        balance::RunSpec spec;
        spec.level = 1;
        spec.vehicle = GetParam().vehicle;
        spec.policy = balance::Policy::HoldGas;
        spec.seed = seed;
        spec.stopAtDistance = 150.0f;
        spec.capSeconds = 60.0f;
        const balance::RunResult r = balance::RunOne(spec);
        EXPECT_EQ(r.end, balance::EndReason::Distance) << "ended at " << r.distance << " m";
        // A wheelie is fine; rearing towards the balance point is the flip coming back.
        EXPECT_LT(r.maxPitch, 45.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryVehicle, HoldGasStart,
                         ::testing::Values(HoldGasCase{1, "Trekker"}, HoldGasCase{2, "Pickup"},
                                           HoldGasCase{3, "Buggy"}, HoldGasCase{4, "Rally"},
                                           HoldGasCase{5, "Volt"}, HoldGasCase{6, "Monster"},
                                           HoldGasCase{7, "Bolt"}, HoldGasCase{8, "Racer"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rov::testing
