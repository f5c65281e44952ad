#pragma once
// The remote configuration over HTTP. The session they share: platform/services/http_services.h.
#include <map>
#include <memory>
#include <string>

#include "platform/services/services.h"

namespace rov {

class HttpSession;

class HttpRemoteConfig final : public RemoteConfig {
  public:
    explicit HttpRemoteConfig(std::shared_ptr<HttpSession> session);
    void SetDefaults(const std::map<std::string, std::string>& defaults) override;
    Task<Unit> SetSettings(const RemoteConfigSettings& settings) override;
    // Within minimumFetchInterval of the last successful fetch nothing is fetched and the result
    // is false. A reply that is not an object of strings is refused whole.
    Task<bool> FetchAndActivate() override;
    std::string GetString(const std::string& key) const override;

  private:
    struct State;
    std::shared_ptr<HttpSession> session_;
    std::shared_ptr<State> state_;
};

}  // namespace rov
