#pragma once
// Analytics: named events with a few parameters, fire-and-forget.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace rov {

// Standard event and parameter names most analytics backends understand.
namespace analytics {
inline constexpr const char* kEventLevelUp = "level_up";
inline constexpr const char* kEventSpendVirtualCurrency = "spend_virtual_currency";
inline constexpr const char* kParameterGroupId = "group_id";
}  // namespace analytics

class Analytics {
  public:
    virtual ~Analytics() = default;
    // `parameters` is a JSON object of name -> string or number.
    virtual void LogEvent(const std::string& name, const nlohmann::json& parameters) = 0;
};

}  // namespace rov
