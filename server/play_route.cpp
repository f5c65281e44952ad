/*
 * Maps one file name under /play/ to a file on disk and answers over HTTP with revalidation and
 * optional gzip. InstallPlayRoute reads the folder once and registers the handlers; on each
 * request ResolvePlayFile checks the name, the type and the file itself, and returns a PlayFile
 * that stays at 404 unless all of them pass. The handler then turns that result into headers and a
 * 304 or the file's bytes. Requests share no state apart from the captured folder name.
 */
#include "play_route.h"

#include <httplib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "service.h"

namespace rov::cloud {
namespace {

// Only the flat names the build writes: no folders, no dot files, nothing that climbs out.
bool SafeName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == '_';
        if (!ok) return false;
    }
    return name.find("..") == std::string::npos;
}

// Doubles as the list of servable types: nullptr makes ResolvePlayFile answer 404, so asking for
// "rovanta.js.gz" by name fails.
const char* TypeOf(const std::string& name) {
    auto ends = [&](const char* ext) {
        std::string e(ext);
        return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".html")) return "text/html; charset=utf-8";
    if (ends(".js")) return "text/javascript; charset=utf-8";
    if (ends(".wasm")) return "application/wasm";
    if (ends(".data")) return "application/octet-stream";
    if (ends(".png")) return "image/png";
    if (ends(".json")) return "application/json";
    return nullptr;
}

bool AcceptsGzip(const std::string& acceptEncoding) {
    // "gzip" as a token, not refused with q=0.
    std::stringstream in(acceptEncoding);
    std::string part;
    while (std::getline(in, part, ',')) {
        auto semi = part.find(';');
        std::string token = part.substr(0, semi);
        token.erase(0, token.find_first_not_of(" \t"));
        token.erase(token.find_last_not_of(" \t") + 1);
        if (token != "gzip") continue;
        // A digit from 1 to 9 after "q=0" means a small but non-zero weight: "gzip;q=0.5" is
        // accepted, "gzip;q=0.000" is refused.
        if (semi != std::string::npos && part.find("q=0", semi) != std::string::npos &&
            part.find_first_of("123456789", part.find("q=0", semi) + 3) == std::string::npos)
            return false;
        return true;
    }
    return false;
}

}  // namespace

PlayFile ResolvePlayFile(const std::string& folder, const std::string& requested,
                         const std::string& acceptEncoding) {
    PlayFile f;
    std::string name = requested.empty() ? "rovanta.html" : requested;
    const char* type = TypeOf(name);
    if (folder.empty() || !SafeName(name) || !type) return f;
    std::string path = folder + "/" + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return f;
    f.status = 200;
    f.contentType = type;
    f.path = path;
    // The build rewrites files under the same names: the browser asks again every time and gets
    // 304 while nothing changed.
    f.etag =
        fmt::format("\"{:x}-{:x}\"", static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtime));
    struct stat gz {};
    std::string gzPath = path + ".gz";
    // A .gz copy older than the plain file is passed over, since it may hold the contents of an
    // earlier build.
    if (AcceptsGzip(acceptEncoding) && ::stat(gzPath.c_str(), &gz) == 0 && S_ISREG(gz.st_mode) &&
        gz.st_mtime >= st.st_mtime) {
        f.path = gzPath;
        f.encoding = "gzip";
        // The tag still comes from the plain file, with a suffix to keep the two encodings apart:
        // size 4096 and time 256 give "1000-100" or "1000-100-gz".
        f.etag = fmt::format("\"{:x}-{:x}-gz\"", static_cast<long long>(st.st_size),
                             static_cast<long long>(st.st_mtime));
    }
    return f;
}

void InstallPlayRoute(httplib::Server& server) {
    const char* env = std::getenv("ROVANTA_PLAY_DIR");
    std::string folder = env ? env : "";
    // The trailing slash makes relative links in the page resolve under /play/.
    server.Get("/play", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/play/"); });
    server.Get(R"(/play/([^/]*))", [folder](const httplib::Request& req, httplib::Response& res) {
        PlayFile f = ResolvePlayFile(folder, req.matches[1], req.get_header_value("Accept-Encoding"));
        if (f.status != 200) {
            res.status = 404;
            res.set_content(
                folder.empty() ? "the browser edition is not installed on this server\n" : "not found\n",
                "text/plain; charset=utf-8");
            return;
        }
        // Set before the 304 branch so that a revalidation carries the same headers as a full
        // reply.
        res.set_header("Cache-Control", "no-cache");
        res.set_header("ETag", f.etag);
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Vary", "Accept-Encoding");
        if (req.get_header_value("If-None-Match") == f.etag) {
            res.status = 304;
            return;
        }
        std::ifstream in(f.path, std::ios::binary);
        std::stringstream body;
        body << in.rdbuf();
        // Catches a file that could not be opened, for example one removed since the stat call.
        if (!in && !in.eof()) {
            LogLine(fmt::format("GET /play/{}: cannot read {}", std::string(req.matches[1]), f.path));
            res.status = 500;
            return;
        }
        if (!f.encoding.empty()) res.set_header("Content-Encoding", f.encoding);
        res.set_content(body.str(), f.contentType.c_str());
    });
}

}  // namespace rov::cloud
