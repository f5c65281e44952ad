#pragma once
// The level scenes (build indices 2..6) and the long-lived objects every scene relies on.
namespace rov::content {

// The profile, the selection and the game manager with its vehicle, driver and level lists,
// each made once and kept across scene loads. Loads the profile and catalogue records from the
// data folder (or writes the defaults of a new player).
void EnsureLongLivedObjects();

// Builds level `levelID` (1..5): streamed terrain with its pickups, the chosen vehicle and
// driver, background, HUD, sound and camera.
void BuildLevelScene(int levelID);

}  // namespace rov::content
