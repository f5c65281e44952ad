#pragma once
// Whole level runs through the balance lab's harness: the real level scene, car, pickups and run
// end, driven by a policy. Each case gets its own data folder (a new profile per run).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "balance_run.h"
#include "platform/core/core.h"
#include "platform/core/log.h"

namespace rov::test_support {

class LabRunTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    LogLevel oldLevel = LogLevel::Info;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("rovanta-lab-") + info->test_suite_name() + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::temp_directory_path() / name;
        oldLevel = Log::Level();
        balance::Init(dir.string());
    }
    void TearDown() override {
        SceneManager::ClearRegistry();
        Prefs::Close();
        Log::SetLevel(oldLevel);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace rov::test_support
