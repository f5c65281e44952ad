/*
 * Checks which addresses get from the browser service, or from Application directly, to the
 * handler that opens them. The handler is replaced by one that records addresses, so nothing is
 * really opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/services/desktop_browser.h"

namespace rov {
namespace {

class DesktopBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The handler is installed through a static call and points to this fixture. TearDown has
        // to remove it, or it would point to a destroyed object.
        Application::SetOpenURLHandler([this](const std::string& url) { opened.push_back(url); });
    }
    void TearDown() override { Application::SetOpenURLHandler({}); }
    std::vector<std::string> opened;
};

TEST_F(DesktopBrowserTest, OnlyWebAndMailAddressesReachTheOpener) {
    struct Case {
        std::string url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"http://127.0.0.1:8080/leaderboard?currentUser=_", true},
        {"mailto:support@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.org/a b", false},  // a space would split the opener's argument
        {"", false},
    };
    for (const Case& c : cases) {
        opened.clear();
        DesktopBrowser browser(true);
        // The return value and the recorded list must agree: a refused address gives false and
        // leaves the list empty.
        EXPECT_EQ(browser.OpenUrl(c.url), c.accepted) << c.url;
        EXPECT_EQ(opened.size(), c.accepted ? 1u : 0u) << c.url;
    }
}

// Without a window the same check still decides the return value, but even an accepted address
// does not reach the handler.
TEST_F(DesktopBrowserTest, WindowlessRunsOnlyLogTheAddress) {
    DesktopBrowser browser(false);
    EXPECT_TRUE(browser.OpenUrl("https://example.org/privacy"));
    EXPECT_FALSE(browser.OpenUrl("file:///tmp/x"));
    EXPECT_TRUE(opened.empty());
}

// Application filters addresses itself, so a caller that goes around the browser service is held
// to a check too.
TEST_F(DesktopBrowserTest, ApplicationRefusesUnsafeAddressesEvenWithAHandler) {
    Application::OpenURL("file:///etc/passwd");
    Application::OpenURL("https://example.org/");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.org/");
}

}  // namespace
}  // namespace rov
