#pragma once
// The HTTP surface of the backend. Stateless: every request is answered from the storage alone.
#include <cstddef>
#include <string>
#include <string_view>

#include "config.h"
#include "storage.h"

namespace httplib {
class Server;
}

namespace rov::cloud {

class CloudService {
  public:
    CloudService(Config config, Storage& storage) : config_(std::move(config)), storage_(storage) {}
    // Registers every route and the error handlers on `server`.
    void Install(httplib::Server& server);

    const Config& config() const { return config_; }

    // The largest body a route takes, checked before any of it is read.
    static std::size_t BodyLimit(std::string_view method, std::string_view path);

  private:
    Config config_;
    Storage& storage_;
};

// One line to standard error, whole even when request threads log at once.
void LogLine(const std::string& line);
// Drops every log line (the fuzzers run millions of refused requests).
void SetLogQuiet(bool quiet);

}  // namespace rov::cloud
