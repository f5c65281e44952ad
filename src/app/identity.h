#pragma once
// What the game is called and how it is known to the system, and the keys that press its on-screen
// controls; handed to the engine when the game starts.
#include <map>
#include <string>

#include "platform/input/input.h"

namespace rov::app {

inline constexpr const char* kProductName = "Rovanta";
// The package id stores and invitation links know the game by.
inline constexpr const char* kIdentifier = "com.rovanta.game";
// The folder under the user's data home ($XDG_DATA_HOME or ~/.local/share).
inline constexpr const char* kDataFolderName = "rovanta";

// Arrows drive (right/up gas, left/down brake); B boosts, G god mode, P pauses.
std::map<KeyCode, std::string> KeyControls();

// Sets the engine's product name, identifier and data folder name.
void HandIdentityToEngine();

}  // namespace rov::app
