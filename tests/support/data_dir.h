#pragma once
// A fresh data folder per test case (named after it, so parallel suites never share one), made the
// game's persistent data path with its preferences file open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/application.h"
#include "platform/core/prefs.h"

namespace rov::test_support {

inline std::filesystem::path OpenTestDataDir(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    auto dir = std::filesystem::temp_directory_path() / (prefix + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Application::persistentDataPath = dir.string();
    Prefs::Open((dir / "prefs.json").string());
    return dir;
}

inline void CloseTestDataDir(const std::filesystem::path& dir) {
    Prefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace rov::test_support
