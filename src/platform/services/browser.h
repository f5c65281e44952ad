#pragma once
// Opening an address in the system browser.
#include <string>

namespace rov {

class Browser {
  public:
    virtual ~Browser() = default;
    // True when the address was handed to a browser.
    virtual bool OpenUrl(const std::string& url) = 0;
};

}  // namespace rov
