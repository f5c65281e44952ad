/*
 * Parses the command line, answers a bad one with the usage text and exit code 2, and otherwise
 * prints what was asked for or runs the game, whose result becomes the exit code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/options.h"
#include "platform/core/application.h"

// Where `cmake --install` puts the assets, relative to the installed executable.
#ifndef ROVANTA_INSTALLED_ASSETS
#define ROVANTA_INSTALLED_ASSETS "../share/rovanta/assets"
#endif

int main(int argc, char** argv) {
    rov::Application::installedAssetsDir = ROVANTA_INSTALLED_ASSETS;
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = rov::app::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "rovanta: %s\n%s", parsed.error.c_str(), rov::app::Usage());
        return 2;
    }
    // Errors are dealt with first, so --help beside an unknown option still ends with code 2.
    if (parsed.options.help) {
        std::fputs(rov::app::Usage(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("%s\n", rov::Application::version.c_str());
        return 0;
    }
    return rov::app::GameApp().Run(parsed.options);
}
