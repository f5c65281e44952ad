/*
 * Keeps the address of the privacy page as validated settings and opens it through the browser
 * service. Load and Get share one SettingsFile object, Parse turns JSON text into settings or an
 * error, and SearchForPrivacy reads the installed address each time it is called.
 */
#include "presentation/privacy_policy.h"

#include <nlohmann/json.hpp>

#include "platform/core/application.h"
#include "platform/core/data_reader.h"
#include "platform/core/log.h"
#include "platform/core/settings_file.h"
#include "platform/services/services.h"

namespace rov {
namespace {

SettingsFile<PresentationSettings>& File() {
    static SettingsFile<PresentationSettings> file("presentation settings", PresentationSettings::kMaxBytes);
    return file;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    // The length test comes first because the unsigned subtraction would wrap round for a string
    // shorter than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Why `url` cannot be the privacy page, or empty when it can.
std::string PrivacyUrlProblem(const std::string& url) {
    if (url.empty() || url.size() > PresentationSettings::kMaxUrlBytes)
        return "must be 1 to " + std::to_string(PresentationSettings::kMaxUrlBytes) + " bytes";
    // Read as unsigned so that bytes from 0x80 up are not taken for negative numbers and refused
    // as control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "must not hold spaces or control characters";
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web) return "must be an http or https address";
    // The page itself, not a query or fragment tacked on after it.
    if (!EndsWith(url, "/privacy.html")) return "must end in /privacy.html";
    const size_t host = url.find("://") + 3;
    if (url.find('/', host) == host) return "has no host";
    return {};
}

}  // namespace

PresentationSettings PresentationSettings::Defaults() {
    PresentationSettings s;
    s.privacyPolicyUrl = "https://rovanta.example/privacy.html";
    return s;
}

std::string PresentationSettings::DefaultPath() {
    return Application::AssetPath("presentation.json");
}

const PresentationSettings& PresentationSettings::Get() {
    return File().Get();
}

bool PresentationSettings::Load(const std::string& path) {
    return File().Load(path);
}

bool PresentationSettings::Parse(const std::string& path, const std::string& text, PresentationSettings& out,
                                 std::string& error) {
    data::Reader r(path, &error);
    auto j = r.ParseObject(text);
    if (!j || !r.OnlyKnownKeys(*j, {"privacyPolicyUrl"})) return false;
    std::string value;
    if (!r.String(*j, "privacyPolicyUrl", "", value)) return false;
    if (std::string why = PrivacyUrlProblem(value); !why.empty()) return r.Fail("privacyPolicyUrl", why);
    // The result is written only after every check has passed, so refused text leaves the caller's
    // object as it was.
    out = Defaults();
    out.privacyPolicyUrl = value;
    return true;
}

bool PrivacyPolicy::SearchForPrivacy() {
    const std::string& url = PresentationSettings::Get().privacyPolicyUrl;
    std::shared_ptr<Browser> browser = Services::Get().browser;
    // A missing browser service and one that declines the address both end in the warning below.
    if (browser && browser->OpenUrl(url)) return true;
    Log::Warning("the privacy policy page {} could not be opened: no browser took it", url);
    return false;
}

}  // namespace rov
