/*
 * Checks that the profile settings parser accepts the shipped file and refuses malformed ones with
 * a message that names the file and field. The last test goes through Load, which changes
 * process-wide settings that VehicleDigest reads, so it has to load the shipped file again before
 * it ends.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/core.h"
#include "profile/digests.h"
#include "profile/profile_settings.h"

using namespace rov;

TEST(ProfileSettingsTest, ShippedFileIsValid) {
    ProfileSettings s;
    std::string error;
    auto text = files::ReadText(ProfileSettings::DefaultPath());
    ASSERT_TRUE(text);
    ASSERT_TRUE(ProfileSettings::Parse("profile.json", *text, s, error)) << error;
    EXPECT_EQ(s.profileDigestSuffix.size(), 3u);
    EXPECT_EQ(s.vehicleDigestSuffix.size(), 5u);
    EXPECT_FALSE(s.ownershipArrayText.empty());
}

TEST(ProfileSettingsTest, RefusalsNameTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* field;
    };
    // The accented letter is a JSON escape inside a raw string, so the parser decodes it. That
    // suffix then has five characters but six UTF-8 bytes, and is refused.
    const Case cases[] = {
        {R"({"vehicleDigestSuffix":"abcde","ownershipArrayText":"x","cloudBucket":""})",
         "profileDigestSuffix"},
        {R"({"profileDigestSuffix":"abcd","vehicleDigestSuffix":"abcde","ownershipArrayText":"x","cloudBucket":""})",
         "profileDigestSuffix"},
        {R"({"profileDigestSuffix":"abc","vehicleDigestSuffix":5,"ownershipArrayText":"x","cloudBucket":""})",
         "vehicleDigestSuffix"},
        {R"({"profileDigestSuffix":"abc","vehicleDigestSuffix":"ab\u00e9de","ownershipArrayText":"x","cloudBucket":""})",
         "vehicleDigestSuffix"},
        {R"({"profileDigestSuffix":"abc","vehicleDigestSuffix":"abcde","ownershipArrayText":"","cloudBucket":""})",
         "ownershipArrayText"},
        {R"({"profileDigestSuffix":"abc","vehicleDigestSuffix":"abcde","ownershipArrayText":"x"})",
         "cloudBucket"},
        {R"([1,2])", "not a JSON object"},
        {R"({"profileDigestSuffix":)", "(document): not valid JSON"},
    };
    for (const Case& c : cases) {
        ProfileSettings s;
        std::string error;
        EXPECT_FALSE(ProfileSettings::Parse("/x/profile.json", c.text, s, error)) << c.text;
        EXPECT_NE(error.find("/x/profile.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}

TEST(ProfileSettingsTest, ABadFileIsRefusedWithOneLineAndDigestsStillWork) {
    auto dir = std::filesystem::temp_directory_path() / "rovanta-profile-settings";
    std::filesystem::create_directories(dir);
    const std::string bad = (dir / "profile.json").string();
    ASSERT_TRUE(files::WriteAtomic(bad, std::string(R"({"profileDigestSuffix":"toolong"})")));
    // This baseline must be taken before the bad load, because the digest depends on the settings
    // in force.
    const std::string shipped = VehicleDigest(1, 1, 1, 1, 1, 1);
    {
        LogCapture log;
        EXPECT_FALSE(ProfileSettings::Load(bad));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.Count("profileDigestSuffix"), 1);
    }
    // After the refusal a digest still has 64 characters but no longer matches the baseline, so
    // the shipped suffixes are not in use at this point.
    EXPECT_EQ(VehicleDigest(1, 1, 1, 1, 1, 1).size(), 64u);
    EXPECT_NE(VehicleDigest(1, 1, 1, 1, 1, 1), shipped);
    // Loading the shipped file brings the baseline digest back and leaves later tests in this
    // process with the normal settings.
    EXPECT_TRUE(ProfileSettings::Load(ProfileSettings::DefaultPath()));
    EXPECT_EQ(VehicleDigest(1, 1, 1, 1, 1, 1), shipped);
    std::filesystem::remove_all(dir);
}
