#pragma once
// The garage menu's online checks: the version check and the referral bookkeeping, each on an
// object of its own in the menu scene (they end with it).
namespace rov {

// Call once from the garage scene's builder, after the message window is in place (the checks
// also find it later, frame by frame).
void AddGarageOnlineChecks();

}  // namespace rov
