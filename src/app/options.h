#pragma once
// Command line of the rovanta executable.
#include <optional>
#include <string>
#include <vector>

namespace rov::app {

struct PlaySpec {
    int level = 1, vehicle = 1, character = 1;
};

struct Options {
    std::string dataDir;    // empty = the default data folder
    std::string backend;    // URL, "offline" or empty (offline)
    std::string backendCa;  // certificates to trust for an https backend; empty: the system's
    std::string account;
    std::string lang;  // "English", "Romanian" or empty (the device's)
    bool dev = false;
    bool headless = false;
    std::string scene;             // a scene by name (dev and test scenes)
    std::optional<PlaySpec> play;  // --play LEVEL:VEHICLE:CHARACTER
    std::string script;
    std::optional<double> seconds;
    std::string screenshot;
    int width = 1280, height = 720;
    std::string link;
    std::optional<unsigned long long> seed;
    std::optional<float> originShift;  // --origin-shift UNITS (0: never shift the physics origin)
    bool help = false;
    bool version = false;  // --version: print the version and stop
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is fine
};

ParseResult ParseOptions(const std::vector<std::string>& args);

// The command line as --help prints it, one entry per option: the flag, the shape of its value
// ("" for a switch) and what it does. Usage() is built from this list alone.
struct OptionHelp {
    const char* flag;
    const char* value;
    const char* help;
};
const std::vector<OptionHelp>& OptionDescriptions();
const char* Usage();

}  // namespace rov::app
