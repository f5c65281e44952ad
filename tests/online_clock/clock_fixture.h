#pragma once
// A data folder with its own preferences, an engine, a set of fake services and a fixed device
// time zone, for the version check and the network clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/core.h"
#include "platform/services/fake.h"

namespace rov::testing {

// Sets the C library's zone for the lifetime of the object (POSIX zone strings need no database).
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        Set(zone);
    }
    ~ScopedTimeZone() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
    void Set(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

  private:
    std::optional<std::string> previous_;
};

class OnlineClockTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    std::unique_ptr<Engine> engine;
    FakeServices fakes = FakeServices::Make();
    std::unique_ptr<ScopedServices> installed;
    ScopedTimeZone zone{"UTC0"};
    std::string savedVersion;
    bool savedEditor = false;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::temp_directory_path() / ("rovanta-online-clock-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Application::persistentDataPath = dir.string();
        Prefs::Open((dir / "prefs.json").string());
        savedVersion = Application::version;
        savedEditor = Application::isEditor;
        Application::isEditor = false;
        MainThreadDispatcher::Clear();
        installed = std::make_unique<ScopedServices>(fakes.AsServices());
        Time::Reset();
        engine = std::make_unique<Engine>();
    }

    void TearDown() override {
        engine.reset();
        installed.reset();
        fakes.Settle();
        MainThreadDispatcher::Clear();
        Application::version = savedVersion;
        Application::isEditor = savedEditor;
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }

    // One frame, then every service completion and main-thread continuation it led to.
    void Frame() {
        engine->Tick(1.0 / 60.0);
        ASSERT_TRUE(fakes.Settle());
    }
};

}  // namespace rov::testing
