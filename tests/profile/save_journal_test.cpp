// Changes that span several save files, killed at every step of their write, and the clean-up a
// start does: a change is kept or lost whole, no temporary file stays, no damaged copy is lost.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/services/notifications.h"
#include "profile_fixture.h"

namespace rov::testing {
namespace {

class SaveJournalTest : public ProfileTest {
  protected:
    void SetUp() override {
        ProfileTest::SetUp();
        MakeWorld();
        player->SetValuesDefault();
    }

    // The files as an upgrade finds them: engine level 1, 1000 coins.
    void WriteBefore() {
        VehicleData v;
        v.levelEngine = 1;
        ASSERT_EQ(SaveSystem::SaveLocalOnly(v, 3), SaveResult::Saved);
        NewPlayerData p;
        p.coins = 1000;
        ASSERT_EQ(SaveSystem::SaveLocalOnly(p), SaveResult::Saved);
    }

    // The upgrade: engine level 2 for 300 coins, in one group.
    static SaveResult Upgrade() {
        SaveSystem::Group together;
        VehicleData v;
        v.levelEngine = 2;
        SaveSystem::SaveLocalOnly(v, 3);
        NewPlayerData p;
        p.coins = 700;
        SaveSystem::SaveLocalOnly(p);
        return together.Commit();
    }
};

// A child process runs the upgrade and dies (SIGKILL, no clean-up of any kind) at the n-th step of
// the file writes; the next start must find the upgrade with its debit or neither.
TEST_F(SaveJournalTest, AnUpgradeKilledAtAnyStepIsKeptOrLostWhole) {
    int kept = 0, lost = 0, step = 0;
    for (bool finished = false; !finished; ++step) {
        SCOPED_TRACE("killed at write step " + std::to_string(step));
        for (auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename() != "prefs.json") std::filesystem::remove(e.path());
        WriteBefore();
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int calls = 0;
            files::SetFaultInjector([&calls, step](files::WriteStep, const std::string&) {
                if (calls++ == step) ::kill(::getpid(), SIGKILL);
                return true;
            });
            _exit(Upgrade() == SaveResult::Saved ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        finished = WIFEXITED(status);  // the step count ran past the last write
        if (finished) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }

        SaveSystem::RecoverAtStart();
        auto v = SaveSystem::LoadVehicle(3);
        auto p = SaveSystem::LoadNewPlayer();
        ASSERT_TRUE(v && p);
        const bool upgraded = v->levelEngine == 2, debited = p->coins == 700;
        EXPECT_EQ(upgraded, debited) << "engine level " << v->levelEngine << " with " << p->coins << " coins";
        (upgraded ? kept : lost) += 1;
        EXPECT_EQ(DataFiles(), (std::vector<std::string>{"newPlayer.data", "vehicle3.data"}))
            << "a journal or temporary file outlived the start";
    }
    std::printf("kill trials: %d steps, %d kept whole, %d lost whole\n", step, kept, lost);
    EXPECT_GT(kept, 0);
    EXPECT_GT(lost, 0);
    EXPECT_GE(step, 10) << "fewer write steps than a journal and two files take";
}

// A write that fails without a crash (a full disk): the change stays in the journal and is
// finished before the next save, so a later save is never undone by it at the next start.
TEST_F(SaveJournalTest, AFailedGroupIsFinishedBeforeTheNextSave) {
    WriteBefore();
    files::SetFaultInjector([](files::WriteStep step, const std::string& path) {
        return !(step == files::WriteStep::Rename && path.find("newPlayer.data") != std::string::npos);
    });
    {
        LogCapture log;
        EXPECT_EQ(Upgrade(), SaveResult::Failed);
    }
    EXPECT_TRUE(Has("save.journal"));
    files::SetFaultInjector({});
    NewPlayerData later;
    later.coins = 650;  // spent 50 more after the upgrade
    ASSERT_EQ(SaveSystem::SaveLocalOnly(later), SaveResult::Saved);
    EXPECT_FALSE(Has("save.journal"));
    SaveSystem::RecoverAtStart();
    EXPECT_EQ(SaveSystem::LoadNewPlayer()->coins, 650);
    EXPECT_EQ(SaveSystem::LoadVehicle(3)->levelEngine, 2);
}

// What a start clears up, and what it leaves alone.
TEST_F(SaveJournalTest, StartRemovesTemporaryFilesAndSetsDamagedJournalsAside) {
    WriteBefore();
    const std::string deadPid = "999999";  // above the kernel's largest pid: never running
    struct Case {
        std::string name;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"newPlayer.data.tmp" + deadPid + "_0", true},
        {"vehicle3.data.tmp" + deadPid + "_12", true},
        {"prefs.json.tmp" + deadPid + "_1", true},
        {"newPlayer.data.tmp" + std::to_string(getppid()) + "_0", false},  // a running process's write
        {"newPlayer.data.tmpX_0", false},
        {"notes.txt", false},
    };
    for (const auto& c : cases) files::WriteAtomic(P(c.name), std::string("x"));
    files::WriteAtomic(P("save.journal"), std::string("not a journal"));
    {
        LogCapture log;
        SaveSystem::RecoverAtStart();
    }
    for (const auto& c : cases) EXPECT_EQ(Has(c.name), !c.removed) << c.name;
    EXPECT_FALSE(Has("save.journal"));
    EXPECT_TRUE(Has("save.journal.corrupt"));
    EXPECT_EQ(SaveSystem::LoadNewPlayer()->coins, 1000) << "a damaged journal changes no save";
}

// Damaged copies are numbered: a second one never replaces the first.
TEST_F(SaveJournalTest, DamagedCopiesAreNeverOverwritten) {
    for (int round = 1; round <= 3; ++round) {
        files::WriteAtomic(P("newPlayer.data"), "damage " + std::to_string(round));
        LogCapture log;
        EXPECT_FALSE(SaveSystem::LoadNewPlayer());
    }
    EXPECT_EQ(Bytes("newPlayer.data.corrupt"), files::Bytes({'d', 'a', 'm', 'a', 'g', 'e', ' ', '1'}));
    EXPECT_EQ(Bytes("newPlayer.data.corrupt2"), files::Bytes({'d', 'a', 'm', 'a', 'g', 'e', ' ', '2'}));
    EXPECT_EQ(Bytes("newPlayer.data.corrupt3"), files::Bytes({'d', 'a', 'm', 'a', 'g', 'e', ' ', '3'}));
}

// The notices go to the platform's on-screen notice, in the player's language, the failure once
// until saving works again.
class NoticeRecorder : public LocalNotifications {
  public:
    int Schedule(const LocalNotification&) override { return -1; }
    void CancelAll() override {}
    std::vector<ScheduledNotification> Scheduled() const override { return {}; }
    bool ShowNotice(const std::string& title, const std::string& message) override {
        shown.push_back(title + ": " + message);
        return true;
    }
    std::vector<std::string> shown;
};

TEST_F(SaveJournalTest, DamagedProfileAndFailedSavesAreShownOnScreen) {
    auto notices = std::make_shared<NoticeRecorder>();
    Services s = Services::Offline();
    s.notifications = notices;
    ScopedServices scope(s);
    struct Case {
        const char* language;
        const char* setAside;
        const char* failed;
    };
    const Case cases[] = {{"English", "New profile started", "Progress not saved"},
                          {"Romanian", "Profil nou", "Progres nesalvat"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        notices->shown.clear();
        NewPlayer::languageOverride = c.language;
        LogCapture log;
        files::WriteAtomic(P("newPlayer.data"), std::string("damaged"));
        EXPECT_FALSE(SaveSystem::LoadNewPlayer());
        ASSERT_EQ(notices->shown.size(), 1u);
        EXPECT_EQ(notices->shown[0].rfind(c.setAside, 0), 0u) << notices->shown[0];

        files::SetFaultInjector([](files::WriteStep, const std::string&) { return false; });
        NewPlayerData p;
        EXPECT_EQ(SaveSystem::SaveLocalOnly(p), SaveResult::Failed);
        EXPECT_EQ(SaveSystem::SaveLocalOnly(p), SaveResult::Failed);
        ASSERT_EQ(notices->shown.size(), 2u) << "the failure is said once";
        EXPECT_EQ(notices->shown[1].rfind(c.failed, 0), 0u) << notices->shown[1];
        files::SetFaultInjector({});
        EXPECT_EQ(SaveSystem::SaveLocalOnly(p), SaveResult::Saved);
    }
    NewPlayer::languageOverride.clear();
}

}  // namespace
}  // namespace rov::testing
