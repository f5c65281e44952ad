#pragma once
// The level scenes (build indices 2..6) and the long-lived objects every scene relies on.
namespace rov::content {

// The profile, the selection and the game manager with its vehicle, driver and level lists,
// each made once and kept across scene loads, without reading or writing any record (the
// start-up's profile load decides between the local and the cloud copies).
void CreateLongLivedObjects();

// The same for a scene opened directly: what it had to make is then loaded from the data folder
// (or a new player's defaults are written).
void EnsureLongLivedObjects();

// Builds level `levelID` (1..5): streamed terrain with its pickups, the chosen vehicle and
// driver, background, HUD, sound and camera.
void BuildLevelScene(int levelID);

}  // namespace rov::content
