#pragma once
// The rovanta executable's life: set-up from the options, the frame loop (windowed or headless),
// and the JSON summary at the end of a headless run.
#include "app/options.h"

namespace rov::app {

class GameApp {
  public:
    // Returns the process exit code.
    // Returns the process exit code. In a browser it returns once set-up is done; the page then
    // calls the frames.
    int Run(const Options& options);

  private:
    struct Session;
};

}  // namespace rov::app
