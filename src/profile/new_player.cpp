#include "profile/new_player.h"

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "profile/approve_values.h"
#include "profile/catalogue.h"
#include "profile/digests.h"
#include "profile/save_system.h"

namespace rov {

using Currency = ApproveValues::Currency;

void NewPlayer::Awake() {
    if (instance && instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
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
            ERRORTEXT.SetText(k + "1" + n);
            if (i < length) {
                ERRORTEXT.SetText(k + "3" + n + (vehicles ? " " + std::to_string(length) : std::string()));
                live[static_cast<size_t>(i)] = stored[static_cast<size_t>(i)];
                if (vehicles) ERRORTEXT.SetText(k + "5" + n);
            } else {
                ERRORTEXT.SetText(k + "2" + n);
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

}  // namespace rov
