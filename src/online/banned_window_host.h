#pragma once

namespace rov {

// The account window the ban state is shown in (a component on the "VersionControlUI" object).
class BannedWindowHost {
  public:
    BannedWindowHost() { ++alive; }
    BannedWindowHost(const BannedWindowHost&) { ++alive; }
    BannedWindowHost& operator=(const BannedWindowHost&) = default;
    virtual ~BannedWindowHost() { --alive; }
    virtual void ShowBannedWindow(int bans) = 0;
    // Hosts in existence: while there are none, nobody needs to look for one by name.
    static inline int alive = 0;
};

}  // namespace rov
