#pragma once
// The world most game-side tests start from: a fresh data folder with its preferences, a running
// engine at time 0, and the fake services installed (fresh per case, so a case repeated in a table
// starts from an empty database, file store and call log). Tear-down settles what the fakes still
// have in flight and puts every process-wide hook back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/core.h"
#include "platform/services/dispatch.h"
#include "platform/services/fake.h"
#include "profile/save_system_cloud.h"
#include "support/data_dir.h"

namespace rov::test_support {

class GameWorldTest : public ::testing::Test {
  protected:
    // Without `installFakes` the offline services stay until the case calls UseFakes().
    explicit GameWorldTest(std::string dataDirPrefix, bool installFakes = true)
        : prefix_(std::move(dataDirPrefix)), installFakes_(installFakes) {}

    std::filesystem::path dir;
    std::unique_ptr<Engine> engine;
    FakeServices fakes = FakeServices::Make();
    std::unique_ptr<ScopedServices> installed;

    void SetUp() override {
        dir = OpenTestDataDir(prefix_);
        MainThreadDispatcher::Clear();
        SaveSystemCloud::ResetFlags();
        fakes = FakeServices::Make();
        if (installFakes_) UseFakes();
        Time::Reset();
        engine = std::make_unique<Engine>();
    }

    void TearDown() override {
        engine.reset();
        fakes.Settle();
        installed.reset();
        MainThreadDispatcher::Clear();
        SaveSystemCloud::SetAccountSource({});
        SaveSystemCloud::ResetFlags();
        Time::Reset();
        CloseTestDataDir(dir);
    }

    void UseFakes() { installed = std::make_unique<ScopedServices>(fakes.AsServices()); }

  private:
    std::string prefix_;
    bool installFakes_;
};

}  // namespace rov::test_support
