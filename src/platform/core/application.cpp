/*
 * Answers questions about the process's surroundings (language, number format, data and asset
 * folders) from environment variables and the executable's location, and carries out requests to
 * open an address, quit, or pass on focus and pause. The locale methods split in two: one picks
 * the variable, the other turns its text into an answer and can be called with any locale.
 * Quitting and the address handler are kept in file-level variables, while focus and pause go to
 * the current engine if there is one.
 */
#include "platform/core/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "platform/core/engine.h"
#include "platform/core/log.h"

// POSIX leaves this declaration to the program; OpenURL passes it on so the child inherits the
// environment.
extern char** environ;

namespace rov {
namespace {
std::atomic<bool> gQuit{false};
std::function<void(const std::string&)> gOpenUrl;

bool SafeUrl(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0 && url.rfind("mailto:", 0) != 0)
        return false;
    for (unsigned char c : url)
        if (c < 0x21 || c == 0x7f) return false;
    return true;
}
}  // namespace

std::string Application::LanguageFromLocale(const std::string& locale) {
    static const std::map<std::string, std::string> names = {
        {"ro", "Romanian"}, {"en", "English"},    {"fr", "French"},    {"de", "German"},  {"es", "Spanish"},
        {"it", "Italian"},  {"pt", "Portuguese"}, {"hu", "Hungarian"}, {"ru", "Russian"}, {"pl", "Polish"},
    };
    std::string code = locale.substr(0, locale.find_first_of("_.@"));
    for (auto& ch : code) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto it = names.find(code);
    return it == names.end() ? "English" : it->second;
}

// Splits the locale and tests exceptions before the general lists: "de_CH.UTF-8" gives language
// "de" and region "CH". The language is lowercased but the region is compared as written.
std::string Application::NumberGroupSeparatorOfLocale(const std::string& locale) {
    std::string base = locale.substr(0, locale.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX") return ",";
    std::string language = base.substr(0, base.find_first_of("_-"));
    for (auto& ch : language) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string region = base.size() > language.size() + 1 ? base.substr(language.size() + 1) : "";
    static const std::set<std::string> spaceLanguages = {"fr", "ru", "pl", "cs", "sk", "uk",
                                                         "bg", "fi", "sv", "nb", "nn", "no",
                                                         "hu", "lt", "lv", "et", "be", "kk"};
    static const std::set<std::string> pointLanguages = {"ro", "de", "it", "pt", "nl", "tr", "da", "id", "el",
                                                         "hr", "sr", "sl", "bs", "ca", "gl", "is", "vi"};
    static const std::set<std::string> pointRegionsOfSpanish = {"ES", "AR", "CL", "CO", "EC",
                                                                "UY", "PY", "BO", "VE"};
    // Must precede the pointLanguages test, which contains "de" and would answer "." for
    // Switzerland.
    if (language == "de" && (region == "CH" || region == "LI")) return "'";
    // A bare "es" has an empty region and so gets ",", as does "es_MX"; "es_ES" gets ".".
    if (language == "es") return pointRegionsOfSpanish.count(region) ? "." : ",";
    if (spaceLanguages.count(language)) return "\xC2\xA0";
    if (pointLanguages.count(language)) return ".";
    return ",";
}

std::string Application::NumberGroupSeparator() {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        // The first variable that is not empty decides, even when it is "C". systemLanguage
        // instead passes over "C" and "POSIX": with LC_ALL=C and LANG=ro_RO.UTF-8 the separator is
        // "," but the language is Romanian.
        if (v && *v) return NumberGroupSeparatorOfLocale(v);
    }
    return ",";
}

std::string Application::systemLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v && std::string(v) != "C" && std::string(v) != "POSIX") return LanguageFromLocale(v);
    }
    return "English";
}

std::string Application::DefaultDataPath() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/" + dataFolderName;
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/" + dataFolderName;
    return "./" + dataFolderName + "-data";
}

namespace {
// The folder of the running executable, or "" where the system does not say.
const std::string& ExecutableDir() {
    // Looked up once, on the first call; the error code keeps a failed lookup from throwing.
    static const std::string dir = [] {
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::string() : exe.parent_path().string();
    }();
    return dir;
}
}  // namespace

std::string Application::AssetsDir() {
    if (const char* env = std::getenv("ROVANTA_ASSETS"); env && *env) return env;
    if (!installedAssetsDir.empty() && !ExecutableDir().empty()) {
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::path(ExecutableDir()) / installedAssetsDir;
        // A missing folder falls through to the source tree. Normalising only tidies the text:
        // "/usr/bin/../share/x/assets" becomes "/usr/share/x/assets".
        if (std::filesystem::is_directory(dir, ec)) return dir.lexically_normal().string();
    }
    return std::string(ROVANTA_SOURCE_DIR) + "/assets";
}

std::string Application::AssetPath(const std::string& name) {
    return AssetsDir() + "/" + name;
}

// The handler replaces xdg-open, but the address check still runs before it. An empty function
// brings xdg-open back.
void Application::SetOpenURLHandler(std::function<void(const std::string&)> handler) {
    gOpenUrl = std::move(handler);
}

bool Application::IsOpenableUrl(const std::string& url) {
    return SafeUrl(url);
}

void Application::OpenURL(const std::string& url) {
    if (!SafeUrl(url)) {
        Log::Warning("refusing to open address '{}': only http, https and mailto addresses are opened", url);
        return;
    }
    if (gOpenUrl) {
        gOpenUrl(url);
        return;
    }
    Log::Info("opening {}", url);
    // No shell: the address is passed as one argument.
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    // posix_spawnp returns its error number directly, and success only means that the child was
    // started.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        Log::Warning("cannot open {}: xdg-open is not available", url);
}

// Only raises a flag, which stays up until ResetQuit; whoever runs the program has to poll
// quitRequested.
void Application::Quit() {
    gQuit = true;
}
bool Application::quitRequested() {
    return gQuit;
}
void Application::ResetQuit() {
    gQuit = false;
}

void Application::SetFocus(bool focused) {
    // Set before the broadcast so that a component reading isFocused while handling it sees the
    // new value.
    isFocused = focused;
    if (auto* e = Engine::TryCurrent()) e->BroadcastFocus(focused);
}
void Application::SetPaused(bool paused) {
    if (auto* e = Engine::TryCurrent()) e->BroadcastPause(paused);
}

}  // namespace rov
