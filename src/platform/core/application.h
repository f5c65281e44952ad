#pragma once
// What the game may ask of the application: where to keep data, its identity, the device
// language, opening addresses, quitting and focus.
#include <functional>
#include <string>

namespace rov {

class Application {
  public:
    static inline std::string persistentDataPath;
    static inline std::string version = ROVANTA_VERSION;
    // The game's identity, handed in by the game at start (the window title, store and link ids).
    static inline std::string identifier;
    static inline std::string productName;
    // The data folder's name under the user's data home; handed in by the game.
    static inline std::string dataFolderName = "game";
    static inline bool isEditor = false;
    static inline bool isFocused = true;

    // The device language as an English name ("Romanian", "English", "French", ...), from the
    // locale (LC_ALL, LC_MESSAGES, LANG); "English" when unknown.
    static std::string systemLanguage();
    static std::string LanguageFromLocale(const std::string& locale);
    // How the device's number format groups thousands, from its numeric locale (LC_ALL,
    // LC_NUMERIC, LANG): "," for English, "." for Romanian or German, a no-break space for
    // French or Russian, "'" for Swiss German; "," when unknown.
    static std::string NumberGroupSeparator();
    static std::string NumberGroupSeparatorOfLocale(const std::string& locale);
    // The default data folder: $XDG_DATA_HOME/<dataFolderName>, else
    // ~/.local/share/<dataFolderName>, else ./<dataFolderName>-data.
    static std::string DefaultDataPath();
    // Where an installed game keeps its authored data, relative to the folder of its executable
    // (e.g. "../share/<game>/assets"); empty when it is never installed. Set by the game at start.
    static inline std::string installedAssetsDir;
    // A file of the game's authored data: $ROVANTA_ASSETS/NAME when set; else in
    // installedAssetsDir beside the executable when that folder exists; else in the assets folder
    // of the source tree this build came from (a run from the build tree).
    static std::string AssetPath(const std::string& name);
    static std::string AssetsDir();

    // Opens http, https and mailto addresses in the system browser; anything else is refused.
    static void OpenURL(const std::string& url);
    static bool IsOpenableUrl(const std::string& url);
    static void SetOpenURLHandler(std::function<void(const std::string&)> handler);
    static void Quit();
    static bool quitRequested();
    static void ResetQuit();

    // Platform events, passed on to every component.
    static void SetFocus(bool focused);
    static void SetPaused(bool paused);
};

}  // namespace rov
