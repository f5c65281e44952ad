#include "profile/new_player.h"

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/singleton.h"
#include "profile/approve_values.h"
#include "profile/catalogue.h"
#include "profile/digests.h"
#include "profile/save_system.h"
#include "profile/save_system_cloud.h"
#include "profile/selector_manager.h"

#include <algorithm>

namespace rov {

using Currency = ApproveValues::Currency;

void NewPlayer::Awake() {
    if (!KeepSingleInstance(this)) return;
    ERRORTEXT.Bind(GameObject::Find("ERRORTEXT"));
    guard_ = gameObject()->GetComponent<ApproveValues>();
    if (!guard_) guard_ = gameObject()->AddComponent<ApproveValues>();
    guard_->ApproveAll(*this);
}

void NewPlayer::Start() {
    if (instance.get() != this) return;
    language = ChooseLanguage(Application::systemLanguage(), languageOverride);
    StartCoroutine(CountPlayTime());
}

std::string NewPlayer::ChooseLanguage(const std::string& systemLanguage, const std::string& override) {
    const std::string& pick = override.empty() ? systemLanguage : override;
    return pick == "Romanian" ? "Romanian" : "English";
}

Routine NewPlayer::CountPlayTime() {
    // Counted in real time, so pausing a run or slowing time does not stop it; the first second
    // counts at once.
    for (;;) {
        TotalPlayTimeDecember += 1.0f;
        co_await RealSeconds{1.0f};
    }
}

ApproveValues* NewPlayer::guard() const {
    return guard_.get();
}

void NewPlayer::SetValues(const NewPlayerData& r) {
    coins = r.coins;
    gems = r.gems;
    boost = r.boost;
    godMode = r.godMode;
    tutorialDone = r.tutorial;
    id = r.id.value_or("");

    // Arrays written by another version may be shorter (missing entries are not owned) or longer
    // (cut to our length). Vehicles also report each copied entry and the stored length.
    auto copyFlags = [this](char kind, SharedArray<bool>& live, const SharedArray<bool>& stored) {
        const std::string k(1, kind);
        const bool vehicles = kind == 'V';
        ERRORTEXT.SetText(k + "0");
        const int length = stored.Length();
        for (int i = 0; i < live.Length(); ++i) {
            const std::string n = std::to_string(i);
            ERRORTEXT.SetText(fmt::format("{}1{}", k, n));
            if (i < length) {
                // fmt rather than " " + std::string: at -O3 GCC 12 flags that concatenation's inlined
                // memcpy under -Wrestrict, wrongly (GCC bug 105329).
                ERRORTEXT.SetText(
                    fmt::format("{}3{}{}", k, n, vehicles ? fmt::format(" {}", length) : std::string()));
                live[static_cast<size_t>(i)] = stored[static_cast<size_t>(i)];
                if (vehicles) ERRORTEXT.SetText(fmt::format("{}5{}", k, n));
            } else {
                ERRORTEXT.SetText(fmt::format("{}2{}", k, n));
                live[static_cast<size_t>(i)] = false;
            }
        }
    };
    copyFlags('V', vehicle, r.vehicle);
    copyFlags('C', character, r.character);
    copyFlags('L', level, r.level);

    key = r.key.value_or("");
    TotalPlayTime = r.TotalPlayTime;
    TotalPlayTimeNovember = r.TotalPlayTimeNovember;
    TotalPlayTimeDecember = r.TotalPlayTimeDecember;
    bans = r.bans;
    dailyCoins = r.dailyCoins;
    dailyGems = r.dailyGems;
    nov2Coins = r.nov2Coins;
    dec2Coins = r.dec2Coins;
    allGems = r.allGems;
    decGems = r.decGems;
    if (guard_) guard_->ApproveAll(*this);
}

void NewPlayer::ApplyDefaults(int banCount) {
    coins = 1000;
    gems = 10;
    boost = 3;
    godMode = 5;
    id.clear();
    tutorialDone = false;
    for (auto&& v : vehicle) v = false;
    for (auto&& c : character) c = false;
    for (auto&& l : level) l = false;
    if (level.size() > 0) level[0] = true;
    if (character.size() > 0) character[0] = true;
    TotalPlayTime = TotalPlayTimeNovember = TotalPlayTimeDecember = 0;
    UpdateKey();
    bans = banCount;
    dailyCoins = dailyGems = nov2Coins = dec2Coins = 0;
    allGems = 10;
    decGems = 0;
    if (guard_) guard_->ApproveAll(*this);
}

void NewPlayer::SetValuesDefault() {
    ApplyDefaults(0);
}

void NewPlayer::SetValuesDefaultForBan(int count) {
    ApplyDefaults(count);
    SaveSystem::Save();
}

void NewPlayer::UpdateKey() {
    key = ProfileDigest(coins, gems, boost, godMode, tutorialDone);
}

bool NewPlayer::Guarded(int currency, const std::function<bool()>& change) {
    auto c = static_cast<Currency>(currency);
    ApproveValues* g = guard_.get();
    // A value already changed behind our back is not laundered by a legitimate change on top.
    if (g && !g->Matches(c, *this)) return false;
    if (!change()) return false;
    if (g) g->Approve(c, *this);
    return true;
}

bool NewPlayer::CreditCoins(std::int64_t amount) {
    if (amount < 0) return false;
    auto* g = guard_.get();
    if (g && (!g->Matches(Currency::coins, *this) || !g->Matches(Currency::dec2Coins, *this))) return false;
    coins += amount;
    dec2Coins += amount;
    if (g) {
        g->Approve(Currency::coins, *this);
        g->Approve(Currency::dec2Coins, *this);
    }
    return true;
}

bool NewPlayer::DebitCoins(std::int64_t amount) {
    return Guarded(static_cast<int>(Currency::coins), [&] {
        if (amount < 0 || coins < amount) return false;
        coins -= amount;
        return true;
    });
}

bool NewPlayer::CreditGems(std::int32_t amount) {
    return Guarded(static_cast<int>(Currency::gems), [&] {
        if (amount < 0) return false;
        gems += amount;
        return true;
    });
}

bool NewPlayer::DebitGems(std::int32_t amount) {
    return Guarded(static_cast<int>(Currency::gems), [&] {
        if (amount < 0 || gems < amount) return false;
        gems -= amount;
        return true;
    });
}

bool NewPlayer::CreditBoost(std::int32_t amount) {
    return Guarded(static_cast<int>(Currency::boost), [&] {
        if (amount < 0) return false;
        boost += amount;
        return true;
    });
}

bool NewPlayer::DebitBoost(std::int32_t amount) {
    return Guarded(static_cast<int>(Currency::boost), [&] {
        if (amount < 0 || boost < amount) return false;
        boost -= amount;
        return true;
    });
}

bool NewPlayer::CreditGodMode(float seconds) {
    return Guarded(static_cast<int>(Currency::godMode), [&] {
        if (!(seconds >= 0)) return false;
        godMode += seconds;
        return true;
    });
}

bool NewPlayer::DebitGodMode(float seconds) {
    return Guarded(static_cast<int>(Currency::godMode), [&] {
        if (!(seconds >= 0)) return false;
        godMode -= seconds;
        if (godMode <= 0) godMode = 0;
        return true;
    });
}

void NewPlayer::ResetForCheating() {
    bans += 1;
    SetValuesDefaultForBan(bans);
    if (VehicleManager::instance) {
        VehicleManager::instance->ResetVehicleData();
    } else {
        Log::Warning("reset for cheating: no vehicle catalogue to reset");
    }
    if (CharacterManager::instance) {
        CharacterManager::instance->ResetCharacterData();
    } else {
        Log::Warning("reset for cheating: no character catalogue to reset");
    }
    if (LevelManager::instance) {
        LevelManager::instance->ResetLevelData();
    } else {
        Log::Warning("reset for cheating: no level catalogue to reset");
    }
}

// ---- start-up load ----

namespace {
// A copy's digest as stored against the digest of its own values.
bool DigestMatches(const NewPlayerData& r) {
    return r.key && *r.key == ProfileDigest(r.coins, r.gems, r.boost, r.godMode, r.tutorial);
}

// Polls a completion flag set by a download (possibly on a worker thread); clears it after.
bool Take(std::atomic<bool>& flag) {
    if (!flag.load(std::memory_order_acquire)) return false;
    flag.store(false, std::memory_order_relaxed);
    return true;
}
}  // namespace

Routine NewPlayer::DownloadCloudCatalogue(bool codes) {
    auto show = [this, codes](const char* code) {
        if (codes) ERRORTEXT.SetText(code);
    };
    // A copy written by another version may list more items than we have; those are not ours
    // to fetch.
    const int vehicles =
        std::min<int>(auxCloud ? auxCloud->vehicle.Length() : 0, VariablesNamespace::NUMBEROFVEHICLES);
    const int characters =
        std::min<int>(auxCloud ? auxCloud->character.Length() : 0, VariablesNamespace::NUMBEROFCHARACTERS);
    const int levels =
        std::min<int>(auxCloud ? auxCloud->level.Length() : 0, VariablesNamespace::NUMBEROFLEVELS);
    for (i = 0; i < vehicles; ++i) {
        show("E5");
        SaveSystemCloud::vehicleComplete.store(false, std::memory_order_relaxed);
        SaveSystemCloud::CloudDownloadVehicle(i);
        show("E6");
        while (!Take(SaveSystemCloud::vehicleComplete)) {
            show("E7");
            co_await NextFrame{};
        }
        show("E8");
    }
    for (i = 0; i < characters; ++i) {
        show("E9");
        SaveSystemCloud::characterComplete.store(false, std::memory_order_relaxed);
        SaveSystemCloud::CloudDownloadCharacter(i);
        show("E10");
        while (!Take(SaveSystemCloud::characterComplete)) {
            show("E11");
            co_await NextFrame{};
        }
        show("E12");
    }
    for (i = 0; i < levels; ++i) {
        show("E13");
        SaveSystemCloud::levelComplete.store(false, std::memory_order_relaxed);
        SaveSystemCloud::CloudDownloadLevel(i);
        show("E14");
        while (!Take(SaveSystemCloud::levelComplete)) {
            show("E15");
            co_await NextFrame{};
        }
        show("E16");
    }
}

Routine NewPlayer::LoadNewPlayerData() {
    auxLocal = SaveSystem::LoadNewPlayer();
    ERRORTEXT.SetText("D1");
    // Without a signed-in cloud account this completes at once with nothing downloaded.
    SaveSystemCloud::CloudDownloadNewPlayer();
    ERRORTEXT.SetText("D2");
    while (!SaveSystemCloud::newPlayerComplete.load(std::memory_order_acquire)) co_await NextFrame{};
    ERRORTEXT.SetText("D3");
    ERRORTEXT.SetText("D4");
    if (SaveSystemCloud::newPlayerDownloaded.load(std::memory_order_acquire)) {
        // A downloaded copy that cannot be read counts as absent.
        auxCloud = SaveSystemCloud::CloudLoadNewPlayer();
        ERRORTEXT.SetText("D5");
    } else {
        auxCloud.reset();
        ERRORTEXT.SetText("D6");
    }
    ERRORTEXT.SetText("D7");

    if (auxLocal && auxCloud) {
        // The cloud copy wins only with strictly more play time (a tie, or a total that is not a
        // number, keeps the local one). The catalogue always comes from the same side.
        if (auxCloud->SumPlayTime() > auxLocal->SumPlayTime()) {
            SaveSystem::loadedFromCloud = true;
            SetValues(*auxCloud);
            co_await DownloadCloudCatalogue(false);
            SaveSystem::SaveLocalOnly();
        } else {
            SaveSystem::loadedFromCloud = false;
            SetValues(*auxLocal);
        }
    }
    ERRORTEXT.SetText("D8");
    if (auxLocal && !auxCloud) {
        SaveSystem::loadedFromCloud = false;
        SetValues(*auxLocal);
    }
    ERRORTEXT.SetText("D9");
    if (!auxLocal && auxCloud) {
        // A fresh install signed in to an account that has played before.
        ERRORTEXT.SetText("E1");
        SaveSystem::loadedFromCloud = true;
        ERRORTEXT.SetText("E2");
        SetValues(*auxCloud);
        ERRORTEXT.SetText("E3");
        co_await DownloadCloudCatalogue(true);
        ERRORTEXT.SetText("E17");
        SaveSystem::SaveLocalOnly();
        ERRORTEXT.SetText("E18");
    }
    ERRORTEXT.SetText("D10");
    if (!auxLocal && !auxCloud) {
        SaveSystem::loadedFromCloud = false;
        // Signed in, but the account's profile could not be fetched (as opposed to: it has none).
        // Play on with a new profile, but never upload it over the account's real one.
        if (SaveSystemCloud::CloudUsable() &&
            !SaveSystemCloud::newPlayerDownloaded.load(std::memory_order_acquire) &&
            !SaveSystemCloud::newPlayerMissing.load(std::memory_order_acquire)) {
            Log::Warning(
                "profile load: the cloud profile could not be fetched; cloud copies stay untouched this "
                "session");
            SaveSystemCloud::SuspendUploads();
        }
        SetValuesDefault();
        SaveSystem::Save(*this);
    }
    ERRORTEXT.SetText("D11");
    ERRORTEXT.SetText("D12");
    if (VehicleManager* m = VehicleManager::instance.get()) {
        m->LoadVehicleData();
    } else {
        Log::Error("profile load: no vehicle catalogue manager");
    }
    ERRORTEXT.SetText("D13");
    if (CharacterManager* m = CharacterManager::instance.get()) {
        m->LoadCharacterData();
    } else {
        Log::Error("profile load: no character catalogue manager");
    }
    if (LevelManager* m = LevelManager::instance.get()) {
        m->LoadLevelData();
    } else {
        Log::Error("profile load: no level catalogue manager");
    }
    ERRORTEXT.SetText("D14");
    ERRORTEXT.SetText("D15");
    if (SelectorManager* sel = SelectorManager::instance.get()) sel->GetLastSelected();
    ERRORTEXT.SetText("D16");
    ERRORTEXT.SetText("D17");
    versionNumber = Application::version;

    // For information only: whether each copy still carries the digest of its own values.
    if (auxLocal) ERRORTEXT.SetText(DigestMatches(*auxLocal) ? "A1" : "F1");
    if (auxCloud) ERRORTEXT.SetText(DigestMatches(*auxCloud) ? "A2" : "F2");

    co_await Seconds{kGarageDelay};
    ERRORTEXT.SetText("D18");
    SceneManager::LoadScene(kGarageScene);
    ERRORTEXT.SetText("D19");
}

}  // namespace rov
