#pragma once
// The file store over HTTP. The session they share: platform/services/http_services.h.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/services.h"

namespace rov {

class HttpSession;

// Paths: "user/<uid>/<name>", optionally after a bucket address ("scheme://bucket/") and/or
// "files/", as the game's settings may prefix them.
class HttpFileStore final : public FileStore {
  public:
    explicit HttpFileStore(std::shared_ptr<HttpSession> session);
    Task<Unit> PutBytes(const std::string& path, Bytes data) override;
    Task<Bytes> GetBytes(const std::string& path, std::size_t maxBytes) override;

    // The store path a location names, or none when it is not one.
    static std::optional<std::string> StorePath(const std::string& location);

  private:
    std::shared_ptr<HttpSession> session_;
};

}  // namespace rov
