// A long run keeps what the level holds alive bounded: a fully upgraded car with the built-in
// driver goes several kilometres on level 2, and over the whole run the streamed terrain pieces,
// the placed objects (with their parked copies) and all objects stay about what one screen needs.
#include "support/lab_run.h"

namespace rov::testing {
namespace {

class LongStream : public test_support::LabRunTest {};

TEST_F(LongStream, SeveralKilometresKeepTheLiveCountsBounded) {
    balance::RunSpec spec;
    spec.level = 2;
    spec.vehicle = 5;
    spec.upgrades = balance::Upgrades::Full();
    spec.policy = balance::Policy::Skilled;
    spec.seed = 1;
    spec.watchLive = true;
    const balance::RunResult r = balance::RunOne(spec);
    // Far enough that the track has been built and torn down many times over.
    ASSERT_GE(r.distance, 2500.0f) << "the run ended early (" << balance::EndReasonName(r.end) << ")";
    EXPECT_GE(r.maxTerrainPieces, 2);
    EXPECT_LE(r.maxTerrainPieces, 16);
    EXPECT_GE(r.maxPlacedObjects, 1);
    EXPECT_LE(r.maxPlacedObjects, 60);
    EXPECT_LE(r.maxPooledObjects, 80);
    EXPECT_LE(r.maxGameObjects, 800);
}

}  // namespace
}  // namespace rov::testing
