/*
 * Turns the command line into an Options value and builds the help text from one static table.
 * ParseOptions walks the arguments from left to right, hands the --listen value to ParseListen,
 * and stops at the first error or at --help. Usage formats the table that OptionDescriptions
 * returns, but the parser matches its flags by hand, so a new option needs both a table row and a
 * branch in ParseOptions.
 */
#include "options.h"

#include <algorithm>

namespace rov::cloud {

namespace {

bool ParseListen(const std::string& s, Options& o) {
    // The last colon splits host from port, so an address with colons of its own survives:
    // "[::1]:8080" gives "[::1]" and "8080".
    auto colon = s.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == s.size()) return false;
    std::string port = s.substr(colon + 1);
    // At most five digits keeps std::stoi within int; 99999 gets through here and fails the range
    // check below.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    int p = std::stoi(port);
    if (p > 65535) return false;
    std::string host = s.substr(0, colon);
    // "[::1]:8080": the brackets only separate the address from the port.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    o.host = host;
    o.port = p;
    return true;
}

}  // namespace

const std::vector<OptionHelp>& OptionDescriptions() {
    static const std::vector<OptionHelp> options = {
        {"--listen", "HOST:PORT",
         "the address to serve on (default 127.0.0.1:8787; port 0 picks a free one)"},
        {"--db", "DB",
         "sqlite:PATH (default sqlite:rovanta-cloud.sqlite), postgresql://... or a libpq CONNINFO string"},
        {"--config", "FILE", "operator settings (see server/config.example.json)"},
        {"--help", "", "print this and stop"},
    };
    return options;
}

const std::string& Usage() {
    static const std::string text = [] {
        std::string out = "usage: rovanta-cloud";
        for (const auto& o : OptionDescriptions())
            out += std::string(" [") + o.flag + (*o.value ? std::string(" ") + o.value : "") + "]";
        out += "\n";
        for (const auto& o : OptionDescriptions()) {
            std::string head = std::string("  ") + o.flag + (*o.value ? std::string(" ") + o.value : "");
            // Pads to column 24, or leaves two spaces after a longer head: "  --listen HOST:PORT"
            // is 20 characters and gains four.
            head.resize(std::max<size_t>(head.size() + 2, 24), ' ');
            out += head + o.help + "\n";
        }
        out += "The first line on standard output is always \"listening on HOST:PORT\".\n";
        return out;
    }();
    return text;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions r;
    Options& opt = r.options;
    auto fail = [&](std::string why) {
        r.error = std::move(why);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            opt.help = true;
            return r;
        } else if (a == "--listen") {
            // hasValue is tested first, so ++i never steps past the last argument.
            if (!hasValue || !ParseListen(args[++i], opt)) return fail("--listen needs HOST:PORT");
        } else if (a == "--db") {
            if (!hasValue || args[i + 1].empty()) return fail("--db needs a value");
            opt.db = args[++i];
        } else if (a == "--config") {
            if (!hasValue) return fail("--config needs a file");
            opt.configPath = args[++i];
        } else {
            return fail("unknown argument '" + a + "'");
        }
    }
    return r;
}

}  // namespace rov::cloud
