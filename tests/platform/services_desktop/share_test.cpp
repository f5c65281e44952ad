/*
 * Checks the desktop share service, which copies the shared text to the clipboard and opens a
 * sheet that a tap closes. While the sheet is open the application counts as out of focus, and
 * closing it or destroying the service gives the focus back. A recording clipboard, a focus probe
 * and a nearly screen-wide game button show what the service did and which taps got past the
 * sheet.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "platform/services/desktop_share.h"
#include "platform/services_desktop/fixture.h"

using namespace rov;
using rov::test::DesktopScreen;

namespace {

// Records the focus changes every component is told about.
class FocusProbe : public Component {
    ROV_COMPONENT(FocusProbe)
  public:
    // Must be set before the first focus change, as the handler uses it without a check. The
    // vector has to outlive those changes.
    std::vector<bool>* seen = nullptr;
    void OnApplicationFocus(bool focused) override { seen->push_back(focused); }
};

ShareRequest Referral() {
    ShareRequest r;
    r.subject = "You gotta check this out";
    r.text = "Install the app using my link https://example.test/r?u=42";
    r.chooserTitle = "Referral program";
    return r;
}

struct ShareScreen : DesktopScreen {
    std::vector<std::string> clipboard;
    std::vector<bool> focus;
    bool clipboardWorks = true;
    int gameTaps = 0;
    // Declared after the fields its callback uses, so it is destroyed before them. A service that
    // goes away with its sheet open gives the focus back, and the probe then still writes into
    // `focus`.
    DesktopShareService share{DesktopShareSettings{[this](const std::string& t) {
        clipboard.push_back(t);
        return clipboardWorks;
    }}};

    ShareScreen() {
        GameObject::Create("Probe")->AddComponent<FocusProbe>()->seen = &focus;
        Canvas* game = ui::CreateCanvas("GameCanvas");
        // The 1900 by 1060 button leaves a margin of 10 pixels, so a tap at (20, 20) lies on it
        // and would count if the sheet did not take it.
        ui::MakeButton(game->transform(), "ShareButton", "Share", Color::white(), ui::kCenter, {0, 0},
                       {1900, 1060})
            ->onClick.AddListener([this] { ++gameTaps; });
        Run(0.1);  // the probe starts
    }
};

TEST(DesktopShare, CopiesToTheClipboardAndShowsASheetUntilTheNextTap) {
    ShareScreen s;
    ASSERT_TRUE(s.share.Share(Referral()));
    ASSERT_EQ(s.clipboard.size(), 1u);
    // Subject and text are joined by a line break. The chooser title is left out and serves as the
    // sheet's heading.
    EXPECT_EQ(s.clipboard[0],
              "You gotta check this out\nInstall the app using my link https://example.test/r?u=42");
    EXPECT_TRUE(s.share.IsSheetOpen());
    EXPECT_EQ(DesktopScreen::TextOf("ShareTitle"), "Referral program");
    EXPECT_EQ(DesktopScreen::TextOf("ShareSubject"), "You gotta check this out");
    EXPECT_EQ(DesktopScreen::TextOf("ShareClipboardNote"), "Copied to clipboard");
    EXPECT_EQ(s.focus, std::vector<bool>{false});
    EXPECT_FALSE(Application::isFocused);

    // One sheet at a time.
    EXPECT_FALSE(s.share.Share(Referral()));
    // The refused call stops before the clipboard, so what the player copied first is not
    // overwritten.
    EXPECT_EQ(s.clipboard.size(), 1u);

    // A tap anywhere, even far from the sheet's card, closes it and never reaches the game.
    s.Run(0.5);
    s.TapAt({20, 20});
    EXPECT_FALSE(s.share.IsSheetOpen());
    EXPECT_EQ(DesktopScreen::Find("ShareSheet"), nullptr);
    EXPECT_EQ(s.gameTaps, 0);
    EXPECT_EQ(s.focus, (std::vector<bool>{false, true}));
    EXPECT_TRUE(Application::isFocused);

    // The same point reaches the game again once the sheet is closed.
    s.TapAt({20, 20});
    EXPECT_EQ(s.gameTaps, 1);
    s.Run(0.1);
    EXPECT_TRUE(s.share.Share(Referral()));
}

// A failed copy changes the note on the sheet but not the result of Share, and the sheet closes in
// the same way.
TEST(DesktopShare, AClipboardThatRefusesStillOpensTheSheet) {
    ShareScreen s;
    s.clipboardWorks = false;
    ASSERT_TRUE(s.share.Share(Referral()));
    EXPECT_EQ(DesktopScreen::TextOf("ShareClipboardNote"), "Clipboard unavailable");
    ASSERT_TRUE(s.Tap("ShareSheet"));
    EXPECT_FALSE(s.share.IsSheetOpen());
}

TEST(DesktopShare, TheDefaultClipboardIsSafeWithoutAWindow) {
    DesktopScreen s;
    DesktopShareService share;
    ASSERT_TRUE(share.Share(Referral()));
    // SDL's clipboard depends on its video subsystem, which may or may not be running here, so the
    // expected note follows from that state.
    bool video = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    EXPECT_EQ(DesktopScreen::TextOf("ShareClipboardNote"),
              video ? "Copied to clipboard" : "Clipboard unavailable");
}

TEST(DesktopShare, GoingAwayGivesTheFocusBack) {
    ShareScreen s;
    {
        // Destroyed at the end of the block with its sheet still open. The probe must see one loss
        // and one return of focus, as it does after a normal close.
        DesktopShareService other{DesktopShareSettings{[](const std::string&) { return true; }}};
        ASSERT_TRUE(other.Share(Referral()));
        EXPECT_FALSE(Application::isFocused);
    }
    EXPECT_TRUE(Application::isFocused);
    EXPECT_EQ(s.focus, (std::vector<bool>{false, true}));
    s.Run(0.1);
    EXPECT_EQ(DesktopScreen::Find("ShareSheet"), nullptr);
}

}  // namespace
