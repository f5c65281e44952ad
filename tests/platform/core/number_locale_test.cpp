/*
 * Checks how Application chooses the thousands separator, first from locale names passed in
 * directly and then from the process environment. The second test sets locale variables that
 * belong to the whole process, so it copies their values beforehand and puts them back after its
 * checks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/application.h"

using namespace rov;

namespace {

TEST(NumberLocale, ThousandsAreGroupedTheWayTheDeviceWritesNumbers) {
    struct Case {
        const char* locale;
        const char* sep;
    };
    // Region matters as well as language: es_ES expects a point but es_MX a comma. C2 A0 is a
    // no-break space in UTF-8, so a separator can be two bytes long.
    const Case cases[] = {{"en_US.UTF-8", ","},  {"en_GB", ","},
                          {"ro_RO.UTF-8", "."},  {"de_DE", "."},
                          {"de_CH.UTF-8", "'"},  {"fr_FR.UTF-8", "\xC2\xA0"},
                          {"ru_RU", "\xC2\xA0"}, {"es_ES", "."},
                          {"es_MX", ","},        {"C", ","},
                          {"POSIX", ","},        {"", ","},
                          {"xx_YY", ","}};
    for (const Case& c : cases)
        EXPECT_EQ(Application::NumberGroupSeparatorOfLocale(c.locale), c.sep) << c.locale;
}

// The numeric locale decides, not the language of messages: a Romanian number format under
// English messages groups with points.
TEST(NumberLocale, TheNumericLocaleWinsOverTheMessagesLanguage) {
    // The value is copied because a later setenv may invalidate the pointer from getenv; nullopt
    // keeps unset apart from set but empty.
    auto keep = [](const char* var) -> std::optional<std::string> {
        const char* v = std::getenv(var);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto all = keep("LC_ALL"), numeric = keep("LC_NUMERIC"), messages = keep("LC_MESSAGES"),
               lang = keep("LANG");
    // LC_ALL outranks the other locale variables, so it would hide the LC_NUMERIC value set next.
    unsetenv("LC_ALL");
    setenv("LC_NUMERIC", "ro_RO.UTF-8", 1);
    setenv("LC_MESSAGES", "en_US.UTF-8", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(Application::NumberGroupSeparator(), ".");
    EXPECT_EQ(Application::systemLanguage(), "English");
    auto put = [](const char* var, const std::optional<std::string>& v) {
        if (v)
            setenv(var, v->c_str(), 1);
        else
            unsetenv(var);
    };
    put("LC_ALL", all);
    put("LC_NUMERIC", numeric);
    put("LC_MESSAGES", messages);
    put("LANG", lang);
}

}  // namespace
