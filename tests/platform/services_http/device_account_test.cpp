/*
 * Checks how DeviceAccountFile keeps a device account on disk, with a fresh temporary directory
 * per case. Save refuses malformed accounts and writes the file readable by its owner alone; Load
 * gives nothing for a missing or damaged file and moves a damaged one aside. The flag that Load
 * can fill in tells whether something at the path stands in the way of a later Save.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/services/device_account.h"
#include "server/harness.h"

namespace rov {
namespace {

// Gives the permission bits without the file type. If stat fails, the zeroed struct yields 0,
// which fails the comparisons with 0600.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

TEST(DeviceAccountFile, SavedOwnerOnlyAndReadBack) {
    cloudtest::TempDir dir("rovanta-account");
    DeviceAccountFile file(dir / "device-account.json");
    EXPECT_FALSE(file.Load().has_value());
    DeviceAccount a{"0123456789abcdef0123456789abcdef", std::string(64, 'e'), "Player Ab12Cd"};
    std::string error;
    ASSERT_TRUE(file.Save(a, &error)) << error;
    EXPECT_EQ(ModeOf(file.Path()), 0600u);
    auto back = file.Load();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, a);

    // Replacing keeps the mode (the new file comes from a fresh temporary one).
    a.displayName = "Renamed";
    ASSERT_TRUE(file.Save(a, &error)) << error;
    EXPECT_EQ(ModeOf(file.Path()), 0600u);
    EXPECT_EQ(file.Load()->displayName, "Renamed");
}

TEST(DeviceAccountFile, FileReadableByOthersIsNarrowed) {
    cloudtest::TempDir dir("rovanta-account");
    DeviceAccountFile file(dir / "device-account.json");
    ASSERT_TRUE(file.Save({"abc", "def", ""}));
    ::chmod(file.Path().c_str(), 0644);
    // The file was widened to 0644 behind the class's back; Load must still return the account,
    // put the mode back and log that once.
    LogCapture logs;
    ASSERT_TRUE(file.Load().has_value());
    EXPECT_EQ(ModeOf(file.Path()), 0600u);
    EXPECT_EQ(logs.Count("narrowed"), 1);
}

TEST(DeviceAccountFile, RefusesMalformedAccountsOnSave) {
    cloudtest::TempDir dir("rovanta-account");
    DeviceAccountFile file(dir / "device-account.json");
    // An empty id, an empty secret, an id with slashes and a secret with a space. Each must give
    // an error text, and none may leave a file behind.
    for (const DeviceAccount& bad : {DeviceAccount{"", "s", ""}, DeviceAccount{"id", "", ""},
                                     DeviceAccount{"id/../x", "s", ""}, DeviceAccount{"id", "se cret", ""}}) {
        std::string error;
        EXPECT_FALSE(file.Save(bad, &error)) << bad.accountId;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(files::Exists(file.Path()));
}

TEST(DeviceAccountFile, DamagedFileIsMovedAsideWithItsContent) {
    struct Case {
        const char* name;
        std::string content;
    };
    // The last row is well-formed and has both fields, so its 5000 characters of padding are what
    // gets it refused.
    const Case cases[] = {
        {"not json", "{\"accountId\": \"abc\", \"secr"},
        {"array", "[\"abc\", \"def\"]"},
        {"no secret", "{\"accountId\": \"abc\"}"},
        {"secret not a string", "{\"accountId\": \"abc\", \"secret\": 12}"},
        {"id with a slash", "{\"accountId\": \"a/b\", \"secret\": \"def\"}"},
        {"too large",
         "{\"accountId\": \"abc\", \"secret\": \"def\", \"pad\": \"" + std::string(5000, 'x') + "\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloudtest::TempDir dir("rovanta-account");
        DeviceAccountFile file(dir / "device-account.json");
        cloudtest::WriteFile(file.Path(), c.content);
        LogCapture logs;
        // Starts as the opposite of the expected value, so the check fails if Load leaves it
        // untouched.
        bool blocked = true;
        EXPECT_FALSE(file.Load(&blocked).has_value());
        EXPECT_FALSE(blocked);
        EXPECT_FALSE(files::Exists(file.Path()));
        EXPECT_EQ(cloudtest::ReadFile(file.Path() + ".corrupt"), c.content);
        EXPECT_EQ(logs.Count("moved aside"), 1);
    }
}

TEST(DeviceAccountFile, DirectoryInTheWayBlocksSaving) {
    cloudtest::TempDir dir("rovanta-account");
    DeviceAccountFile file(dir / "device-account.json");
    // A directory with content can be neither read as the account nor replaced by a rename.
    std::filesystem::create_directories(file.Path() + "/inner");
    std::filesystem::create_directories(file.Path() + ".corrupt/inner");  // so it cannot be moved aside
    LogCapture logs;
    bool blocked = false;
    EXPECT_FALSE(file.Load(&blocked).has_value());
    // The damaged files above end with false, since moving them aside frees the path; here the
    // obstacle stays.
    EXPECT_TRUE(blocked);
    EXPECT_TRUE(std::filesystem::is_directory(file.Path() + "/inner"));
}

}  // namespace
}  // namespace rov
