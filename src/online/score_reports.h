#pragma once
// The run's rows in the realtime database's score tables: a new best distance on a level and the
// player's coin totals, each written under the player's cloud user id. Fire and forget: the write
// is not awaited, checked or retried, and nothing is written without a cloud user.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "online/run_services.h"

namespace rov {

class DatabaseRunReports : public RunReports {
  public:
    void ReportMaxDistance(int maxDistance) override;
    void ReportAllCoins() override;
    void ReportOctCoins() override;

    // The rows, for a level number, a user id and a display name.
    static std::string MaxDistancePath(int levelID, const std::string& uid);
    static std::string AllCoinsPath(const std::string& uid);
    static std::string SeasonCoinsPath(const std::string& uid);
    static nlohmann::json DistanceRow(int maxDistance, const std::string& name);
    static nlohmann::json CoinsRow(long long coins, const std::string& name);

    // The one shared instance the connection state installs.
    static DatabaseRunReports& Shared();

  private:
    // Brings the connection back (a level start takes it down) and replaces the row.
    static void Write(const std::string& path, const nlohmann::json& row);
};

}  // namespace rov
