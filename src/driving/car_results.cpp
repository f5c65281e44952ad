// The run's results: the level record and the score rows.
#include "driving/car_controller.h"
#include "online/run_services.h"
#include "profile/catalogue.h"
#include "profile/level.h"
#include "profile/save_system.h"
#include "profile/selector_manager.h"

namespace rov {

// IDs count from 1 and the catalogue from 0, so level 1 is slot 0. Without a selector the first
// level, vehicle and character are used.
void CarController::SetLevelStats() {
    SelectorManager* sel = SelectorManager::instance.get();
    const int levelID = sel ? sel->levelID : 1;
    level = CatalogueObjects::LevelAt(levelID - 1);
    if (!level) return;
    const float x = transform()->position().x;
    // kmMax holds the farthest x reached and is reported only when beaten. The vehicle and
    // character slots are running sums instead: runs of 300 and 200 leave 300 in kmMax and 500 in
    // the slot.
    if (x > level->kmMax) {
        level->kmMax = x;
        StartCoroutine(ReportMaxDistanceToRealtimeDatabase(static_cast<int>(x)));
    }
    if (x > 0.0f) {
        const int v = sel ? sel->vehicleID - 1 : 0;
        const int c = sel ? sel->characterID - 1 : 0;
        // An index outside the array is skipped, so the rest of the record is still saved.
        if (v >= 0 && v < level->kmMaxVehicle.Length()) level->kmMaxVehicle[static_cast<size_t>(v)] += x;
        if (c >= 0 && c < level->kmMaxCharacter.Length()) level->kmMaxCharacter[static_cast<size_t>(c)] += x;
    }
    SaveSystem::Save(*level, levelID - 1);
}

// The second report is requested only after the first routine has finished.
Routine CarController::ScoresReportingSequence() {
    co_await ReportAllCoinsToRealtimeDatabase();
    co_await ReportOctCoinsToRealtimeDatabase();
}

Routine CarController::ReportMaxDistanceToRealtimeDatabase(int value) {
    if (RunReports::current) RunReports::current->ReportMaxDistance(value);
    co_await NextFrame{};
}

Routine CarController::ReportAllCoinsToRealtimeDatabase() {
    if (RunReports::current) RunReports::current->ReportAllCoins();
    co_await NextFrame{};
}

Routine CarController::ReportOctCoinsToRealtimeDatabase() {
    if (RunReports::current) RunReports::current->ReportOctCoins();
    co_await NextFrame{};
}

}  // namespace rov
