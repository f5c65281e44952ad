#pragma once
// The browser edition of the game at /play/: the files scripts/build-web.sh put in a folder
// (rovanta.html, rovanta.js, rovanta.wasm, rovanta.data, and .gz copies of the large ones),
// served as they are. The folder is ROVANTA_PLAY_DIR from the environment; without it /play/
// answers 404. The page then talks to this same server (same origin) for everything else.
#include <string>

namespace httplib {
class Server;
}

namespace rov::cloud {

void InstallPlayRoute(httplib::Server& server);

// The answer for one file name under /play/ (empty name: the page). Exposed for tests.
struct PlayFile {
    int status = 404;
    std::string contentType;
    std::string path;      // the file to send (possibly the .gz copy)
    std::string encoding;  // "gzip" when the .gz copy is sent
    std::string etag;
};
PlayFile ResolvePlayFile(const std::string& folder, const std::string& name,
                         const std::string& acceptEncoding);

}  // namespace rov::cloud
