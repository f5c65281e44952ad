// The on-disk cache of things made from recipes: it gives back what was stored, refuses entries
// that were damaged on disk (and drops them), and forgets everything written by another build.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/application.h"
#include "platform/core/files.h"
#include "platform/core/recipe_cache.h"

using namespace rov;

namespace {

// Points the application's data path at a folder named after the running test, so entries stay out
// of the real data folder. The build identity is set to "build A" before each test, because a test
// may have changed it.
class RecipeCacheTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    std::string keepData;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("rovanta-recipe-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Kept so that TearDown can restore the path, which is static and shared with other tests
        // in the process.
        keepData = Application::persistentDataPath;
        Application::persistentDataPath = dir.string();
        RecipeCache::SetBuildIdentity("build A");
        RecipeCache::Reset();
    }
    void TearDown() override {
        Application::persistentDataPath = keepData;
        RecipeCache::Reset();
        std::filesystem::remove_all(dir);
    }
    // The single entry file of `kind` (the stamp aside).
    std::string EntryFile(const std::string& kind) {
        // Directory order is unspecified, so the answer is only definite while the kind holds one
        // entry. An empty string means no entry was found; a folder that does not exist makes the
        // iterator throw.
        for (auto& e : std::filesystem::directory_iterator(RecipeCache::Folder(kind)))
            if (e.path().filename() != "stamp") return e.path().string();
        return {};
    }
};

TEST_F(RecipeCacheTest, GivesBackWhatWasStoredUnderItsName) {
    // The payloads differ in content and length, so a mix-up between kinds or an old payload left
    // in place would show.
    RecipeCache::Bytes a{1, 2, 3, 4, 5, 6, 7, 8, 9}, b{42};
    RecipeCache::Store("art", "wheel", a);
    RecipeCache::Store("sound", "wheel", b);
    EXPECT_EQ(RecipeCache::Load("art", "wheel"), a);
    EXPECT_EQ(RecipeCache::Load("sound", "wheel"), b);  // kinds do not mix
    EXPECT_FALSE(RecipeCache::Load("art", "tyre"));
    RecipeCache::Store("art", "wheel", b);  // a newer payload replaces the old one
    EXPECT_EQ(RecipeCache::Load("art", "wheel"), b);
}

TEST_F(RecipeCacheTest, DamagedEntriesAreRefusedAndRemoved) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*damage)(files::Bytes&);
    };
    // The flipped bit turns the last byte from 7 into 23 and leaves the length alone, so only a
    // check of the content can notice it. The cut and grown cases change the length instead, and
    // the torn one keeps just the first 10 bytes.
    const Case cases[] = {
        {"a flipped payload bit", [](files::Bytes& d) { d.back() ^= 0x10; }},
        {"cut short", [](files::Bytes& d) { d.resize(d.size() - 3); }},
        {"torn header", [](files::Bytes& d) { d.resize(10); }},
        {"grown", [](files::Bytes& d) { d.push_back(0); }},
        {"wrong magic", [](files::Bytes& d) { d[0] = 'X'; }},
        {"empty", [](files::Bytes& d) { d.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored again in each round, since the load that refused the previous damage also deleted
        // the file.
        RecipeCache::Store("art", "panel", RecipeCache::Bytes(1000, 7));
        std::string file = EntryFile("art");
        ASSERT_FALSE(file.empty());
        files::Bytes d = *files::Read(file);
        c.damage(d);
        // Written straight to the entry file, going round the cache, as damage on disk would be.
        ASSERT_TRUE(files::WriteAtomic(file, d));
        EXPECT_FALSE(RecipeCache::Load("art", "panel"));
        EXPECT_FALSE(files::Exists(file));
    }
}

TEST_F(RecipeCacheTest, AnotherBuildsCacheIsClearedNotTrusted) {
    RecipeCache::Store("art", "title", {9, 9, 9});
    std::string file = EntryFile("art");
    ASSERT_TRUE(files::Exists(file));
    // Changing the identity within one process plays the part of starting another build. By the
    // time Load returns, the file stored under build A must be gone, not merely skipped.
    RecipeCache::SetBuildIdentity("build B");
    EXPECT_FALSE(RecipeCache::Load("art", "title"));
    EXPECT_FALSE(files::Exists(file));
    RecipeCache::Store("art", "title", {1});
    EXPECT_EQ(RecipeCache::Load("art", "title"), RecipeCache::Bytes{1});
    // Back on the first build the entry made by B is not taken either.
    RecipeCache::SetBuildIdentity("build A");
    EXPECT_FALSE(RecipeCache::Load("art", "title"));
}

TEST_F(RecipeCacheTest, OffWithoutADataFolderOrWhenSwitchedOff) {
    // Without a data path, storing does nothing and loading finds nothing; neither is an error for
    // the caller.
    Application::persistentDataPath.clear();
    RecipeCache::Reset();
    RecipeCache::Store("art", "x", {1});
    EXPECT_FALSE(RecipeCache::Load("art", "x"));
    Application::persistentDataPath = dir.string();
    RecipeCache::SetEnabled(false);
    RecipeCache::Store("art", "x", {1});
    EXPECT_FALSE(RecipeCache::Load("art", "x"));
    // Switching the cache back on shows that the Store made while it was off left nothing behind,
    // rather than Load alone being blocked.
    RecipeCache::SetEnabled(true);
    EXPECT_FALSE(RecipeCache::Load("art", "x"));
}

}  // namespace
