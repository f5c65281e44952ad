#pragma once
// Script commands for runs against a real backend: waits on the wall clock, where answers
// take real time however fast the headless frames go:
//   wait-real S          let S seconds of real time pass (frames keep running, a little slower)
//   wait-scene N [S]     run until scene N is active; fail after S real seconds (default 30)
//   tap-if-shown NAME    tap NAME when it is shown and not covered; otherwise do nothing
namespace rov {
class ScriptRunner;
}

namespace rov::app {

void RegisterWallClockCommands(ScriptRunner& runner);

}  // namespace rov::app
