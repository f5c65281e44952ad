// The share button: when it may share, the texts it sends and one sheet at a time.
#include "monetisation_fixture.h"

namespace rov::testing {
namespace {

// Taps the share button and reads what reached the fake share sheet. ShareInfo first asks the
// connection whether sharing is allowed, then builds the message from the profile's language and
// the referral link, and opens the sheet. Once the game loses focus to the sheet, shareAvailable
// stays false and further taps do nothing until the focus returns.
class ShareTest : public MonetisationTest {
  protected:
    NativeShare* share = nullptr;
    void SetUp() override {
        MonetisationTest::SetUp();
        connection->useReferral = "yes";
        // Set after the base SetUp, which clears this static. The link holds percent escapes, so
        // the message test also shows that it goes out unchanged.
        NativeShare::referralLink = [] { return std::string("https://rovanta.page.link/?link=x%3Fid%3Du1"); };
        share = GameObject::Create("ButtonShare")->AddComponent<NativeShare>();
    }
    void TearDown() override {
        // Focus is process-wide, and a test that stopped while the sheet was up would leave the
        // next one without it.
        Application::SetFocus(true);
        MonetisationTest::TearDown();
    }
    size_t Shares() const { return fakes.share->Calls().Count("Share"); }
};

TEST_F(ShareTest, SharesOnlyWithUseReferralYesAndACloudUser) {
    struct Case {
        const char* what;
        const char* useReferral;
        bool cloud;
        const char* user;
        bool shares;
    };
    // Each refused row changes one value from the first row, so a failure names the condition that
    // was ignored.
    const Case cases[] = {
        {"all there", "yes", true, "u1", true},
        {"switch off", "no", true, "u1", false},
        {"switch compared exactly", "YES", true, "u1", false},
        {"no cloud user", "yes", true, "_", false},
        {"cloud unavailable", "yes", false, "u1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        connection->useReferral = c.useReferral;
        connection->cloudAvailable = c.cloud;
        connection->cloudUserID = c.user;
        // The call log runs on through all rows, so each row counts from its own start.
        const size_t before = Shares();
        share->ShareInfo();
        Frame();
        EXPECT_EQ(Shares() - before, c.shares ? 1u : 0u);
        EXPECT_TRUE(share->shareAvailable);  // the fake sheet never took the focus
    }
}

TEST_F(ShareTest, MessageCarriesTheLinkInTheProfilesLanguage) {
    struct Case {
        const char* language;
        const char* subject;
        const char* text;
    };
    // A language without a translation still opens the sheet, but with an empty subject and text,
    // as the German row shows. The chooser title is the same in every row.
    const Case cases[] = {
        {"English", "You gotta check this out",
         "Install the app using my link and we both get 50 000 coins "
         "https://rovanta.page.link/?link=x%3Fid%3Du1"},
        {"Romanian", "Hai pe Rovanta",
         "Instaleaza-ti jocul si primim amandoi cate 50 000 de monede "
         "https://rovanta.page.link/?link=x%3Fid%3Du1"},
        {"German", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        player->language = c.language;
        share->ShareInfo();
        Frame();
        const auto calls = fakes.share->Calls().Of("Share");
        // Stops here when nothing was shared, as back() on an empty list is undefined.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().args["subject"], c.subject);
        EXPECT_EQ(calls.back().args["text"], c.text);
        EXPECT_EQ(calls.back().args["chooserTitle"], "Referral program");
        EXPECT_EQ(calls.back().args["mimeType"], "text/plain");
    }
}

TEST_F(ShareTest, OneSheetAtATimeUntilTheFocusComesBack) {
    share->ShareInfo();
    // The focus is lost before the frame runs, so the button sees the loss during that frame and
    // locks.
    Application::SetFocus(false);  // the sheet covers the game
    Frame();
    EXPECT_FALSE(share->shareAvailable);
    share->ShareInfo();
    Frame();
    EXPECT_EQ(Shares(), 1u);

    Application::SetFocus(true);
    Frame();
    EXPECT_TRUE(share->shareAvailable);
    share->ShareInfo();
    // Read with no frame in between: ShareInfo calls the sheet itself and does not wait for an
    // update.
    EXPECT_EQ(Shares(), 2u);
}

TEST_F(ShareTest, SheetThatCannotOpenDoesNotLockTheButton) {
    fakes.share->SetResult(false);
    share->ShareInfo();
    Frame();
    EXPECT_TRUE(share->shareAvailable);
    fakes.share->SetResult(true);
    share->ShareInfo();
    // The log counts attempts, so the refused sheet and the one that opened make two.
    EXPECT_EQ(Shares(), 2u);
}

}  // namespace
}  // namespace rov::testing
