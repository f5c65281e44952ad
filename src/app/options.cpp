/*
 * Turns the command line into an Options value and produces the help text. ParseOptions looks up
 * each option that takes a value in a table of setters, which check the text, store it and return
 * an error message or an empty string; the first error ends the parsing. Rules that span several
 * options are checked after the loop. The help text comes from a separate list, so a new option
 * needs an entry there as well as in the parser.
 */
#include "app/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "profile/variables_namespace.h"

namespace rov::app {
namespace {
// Succeeds only when the whole text is one number: from_chars stops at the first character it
// cannot use, so "12x" fails the end check. An overflow sets ec, and a leading '+' or space is
// refused too.
bool ParseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars also reads "inf" and "nan", which would slip through or upset the range checks of
    // the callers, so only finite numbers pass.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}
}  // namespace

const std::vector<OptionHelp>& OptionDescriptions() {
    static const std::vector<OptionHelp> options = {
        {"--data-dir", "DIR", "preferences and save files in DIR (default: $XDG_DATA_HOME/rovanta)"},
        {"--backend", "URL|offline",
         "play against that rovanta-cloud server (\"offline\" or none: without one)"},
        {"--account", "ID", "a separate device account in the data folder (letters, digits, '-', '_')"},
        {"--lang", "English|Romanian", "the language of every text (default: the device's)"},
        {"--dev", "", "developer mode: allows --play"},
        {"--headless", "",
         "no window, no sound; 1/60 s frames as fast as possible (10 simulated seconds\n"
         "unless --seconds or --script says); prints one JSON line with the run's figures"},
        {"--scene", "NAME", "start in a named scene: gallery, terrainpreview, testground, ..."},
        {"--play", "LEVEL:VEHICLE:CHARACTER", "with --dev: start level L with vehicle tile V and driver C"},
        {"--script", "FILE", "drive the game through its own buttons, one command a line (below)"},
        {"--seconds", "S", "stop after S seconds of game time"},
        {"--screenshot", "FILE.png", "write the last frame as a PNG"},
        {"--size", "WxH", "window and picture size (default 1280x720)"},
        {"--link", "URL", "start as if opened through that invitation link"},
        {"--seed", "N", "seed the game's random numbers: headless runs repeat exactly"},
        {"--backend-ca", "FILE", "also trust the certificates in FILE for an https backend (a private CA)"},
        {"--origin-shift", "D", "move the physics origin under the car every D units (0: never)"},
        {"--version", "", "print the version and stop"},
        {"--help", "", "print this text and stop"},
    };
    return options;
}

const char* Usage() {
    // Built on the first call and kept for the life of the program, which keeps the returned
    // pointer valid.
    static const std::string text = [] {
        std::string out = "usage: rovanta";
        size_t lineStart = 0;
        for (const auto& o : OptionDescriptions()) {
            std::string item =
                std::string(" [") + o.flag + (*o.value ? std::string(" ") + o.value : "") + "]";
            // An item that would take the line past 100 characters starts a new one; lineStart is
            // the offset in out where the current line begins.
            if (out.size() - lineStart + item.size() > 100) {
                out += "\n";
                lineStart = out.size();
                out += "              ";
            }
            out += item;
        }
        out += "\n\n";
        for (const auto& o : OptionDescriptions()) {
            std::string head = std::string("  ") + o.flag + (*o.value ? std::string(" ") + o.value : "");
            // Help starts at column 32, or two spaces after a head too long for that: "  --play
            // LEVEL:VEHICLE:CHARACTER" is already 32 characters, so it is padded to 34.
            head.resize(std::max<size_t>(head.size() + 2, 32), ' ');
            std::string help = o.help;
            // Continuation lines are indented to the same column. The search resumes after the
            // newline just handled, so each one is indented once.
            for (size_t nl = help.find('\n'); nl != std::string::npos; nl = help.find('\n', nl + 1))
                help.insert(nl + 1, 32, ' ');
            out += head + help + "\n";
        }
        out +=
            "\nScript commands (--script), one a line:\n"
            "  wait S | wait-real S | wait-scene N [S] | wait-for NAME S\n"
            "  tap NAME | tap-if-shown NAME | press NAME | release NAME | hold NAME [S] | key NAME\n"
            "  drive S                       the built-in driver, until S seconds pass or the run ends\n"
            "  screenshot F.png | expect-scene N | expect-text NAME TEXT | expect-absent NAME | quit\n"
            "NAME is a scene object's name; a failed expect-... ends the run with exit code 1.\n";
        return out;
    }();
    return text.c_str();
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    // Returns a copy of the result with the message set; options stored before the error remain in
    // it, so a caller has to look at error first.
    auto fail = [&](std::string msg) {
        r.error = std::move(msg);
        return r;
    };
    using Setter = std::function<std::string(const std::string&)>;  // returns an error or ""
    // The setters write through references to the local result, so the table must not outlive this
    // call.
    std::map<std::string, Setter> withValue = {
        {"--data-dir",
         [&](const std::string& v) {
             o.dataDir = v;
             return std::string();
         }},
        {"--backend",
         [&](const std::string& v) {
             o.backend = v;
             return std::string();
         }},
        {"--backend-ca",
         [&](const std::string& v) {
             o.backendCa = v;
             return std::string();
         }},
        {"--account",
         [&](const std::string& v) {
             // It names a file in the data folder: letters, digits, '-' and '_' only.
             bool ok = !v.empty() && v.size() <= 64;
             // The cast matters because isalnum is undefined for negative values, which a plain
             // char holding a non-ASCII byte can have.
             for (char c : v)
                 ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
             if (!ok) return std::string("--account takes a name of letters, digits, '-' and '_'");
             o.account = v;
             return std::string();
         }},
        {"--lang",
         [&](const std::string& v) {
             if (v != "English" && v != "Romanian") return std::string("--lang takes English or Romanian");
             o.lang = v;
             return std::string();
         }},
        {"--scene",
         [&](const std::string& v) {
             o.scene = v;
             return std::string();
         }},
        {"--play",
         [&](const std::string& v) {
             long long n[3];
             // When the first colon is missing, b becomes npos as well, so the one test below
             // covers both. For "1:2:3", a is 1 and b is 3; a fourth part would stay in the last
             // piece and fail ParseInt.
             size_t a = v.find(':'), b = a == std::string::npos ? a : v.find(':', a + 1);
             if (b == std::string::npos || !ParseInt(v.substr(0, a), n[0]) ||
                 !ParseInt(v.substr(a + 1, b - a - 1), n[1]) || !ParseInt(v.substr(b + 1), n[2]))
                 return std::string("--play takes LEVEL:VEHICLE:CHARACTER, e.g. 1:1:1");
             using C = VariablesNamespace;
             // The ranges are checked while the numbers are still long long, so the narrowing to
             // int below cannot change them.
             if (n[0] < 1 || n[0] > C::NUMBEROFLEVELS || n[1] < 1 || n[1] > C::NUMBEROFVEHICLES || n[2] < 1 ||
                 n[2] > C::NUMBEROFCHARACTERS)
                 return "--play: level 1-" + std::to_string(C::NUMBEROFLEVELS) + ", vehicle 1-" +
                        std::to_string(C::NUMBEROFVEHICLES) + ", character 1-" +
                        std::to_string(C::NUMBEROFCHARACTERS);
             o.play = PlaySpec{static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2])};
             return std::string();
         }},
        {"--script",
         [&](const std::string& v) {
             o.script = v;
             return std::string();
         }},
        {"--seconds",
         [&](const std::string& v) {
             double s;
             // Zero is accepted: the frame loop compares the time after a tick, so such a run
             // still makes one frame.
             if (!ParseDouble(v, s) || s < 0 || s > 1e6)
                 return std::string("--seconds takes a number of seconds");
             o.seconds = s;
             return std::string();
         }},
        {"--screenshot",
         [&](const std::string& v) {
             // Five characters mean at least one before ".png". The length test comes first
             // because substr would throw on a text shorter than four characters.
             if (v.size() < 5 || v.substr(v.size() - 4) != ".png")
                 return std::string("--screenshot takes a FILE.png");
             o.screenshot = v;
             return std::string();
         }},
        {"--size",
         [&](const std::string& v) {
             long long w, h;
             size_t x = v.find('x');
             // Both sides must be whole numbers from 160x120 to 7680x4320. In "1280x720x2" the
             // second part is "720x2", which ParseInt refuses.
             if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) ||
                 w < 160 || h < 120 || w > 7680 || h > 4320)
                 return std::string("--size takes WIDTHxHEIGHT, e.g. 1280x720");
             o.width = static_cast<int>(w);
             o.height = static_cast<int>(h);
             return std::string();
         }},
        {"--link",
         [&](const std::string& v) {
             // An address as a link service hands it over: http(s), printable, of a sane length.
             bool ok = (v.rfind("https://", 0) == 0 || v.rfind("http://", 0) == 0) && v.size() <= 4096;
             // Refuses control characters, spaces and DEL. Through the unsigned cast, bytes from
             // 0x80 up count as large values and pass, so UTF-8 text is accepted.
             for (char c : v) ok = ok && static_cast<unsigned char>(c) > 0x20 && c != 0x7f;
             if (!ok)
                 return std::string(
                     "--link takes an http(s) address of at most 4096 characters, without spaces");
             o.link = v;
             return std::string();
         }},
        {"--origin-shift",
         [&](const std::string& v) {
             double d;
             if (!ParseDouble(v, d) || d < 0 || d > 1e6)
                 return std::string("--origin-shift takes a distance in units (0: off)");
             // Zero is stored as a value and differs from leaving the option out: set-up replaces
             // the physics default only when this optional is filled.
             o.originShift = static_cast<float>(d);
             return std::string();
         }},
        {"--seed",
         [&](const std::string& v) {
             long long s;
             // Read as a signed number, so the largest seed is 9223372036854775807; anything above
             // overflows in ParseInt and gets the same message.
             if (!ParseInt(v, s) || s < 0) return std::string("--seed takes a whole number");
             o.seed = static_cast<unsigned long long>(s);
             return std::string();
         }},
    };
    // Options may come in any order, and a repeated one overwrites the earlier value.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--dev") {
            o.dev = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (auto it = withValue.find(a); it != withValue.end()) {
            // The next argument is taken as the value whatever it looks like, even if it starts
            // with dashes; only the end of the list counts as a missing value.
            if (i + 1 >= args.size()) return fail(a + " needs a value");
            // The increment steps over the value, so the loop does not read it as an option.
            std::string err = it->second(args[++i]);
            if (!err.empty()) return fail(err);
        } else {
            return fail("unknown option " + a);
        }
    }
    // Checked after the loop so that --dev may stand before or after --play.
    if (o.play && !o.dev) return fail("--play needs --dev");
    if (o.play && !o.scene.empty()) return fail("--play and --scene cannot be combined");
    return r;
}

}  // namespace rov::app
