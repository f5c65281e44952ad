#pragma once
// The HTTP surface of the backend. Stateless: every request is answered from the storage alone.
#include <string>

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

  private:
    Config config_;
    Storage& storage_;
};

// One line to standard error, whole even when request threads log at once.
void LogLine(const std::string& line);

}  // namespace rov::cloud
