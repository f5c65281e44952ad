#pragma once
// The platform's share sheet.
#include <string>

namespace rov {

struct ShareRequest {
    std::string subject;
    std::string text;
    std::string chooserTitle;
    std::string mimeType = "text/plain";
};

class ShareService {
  public:
    virtual ~ShareService() = default;
    // True when a share sheet (or its desktop stand-in) was opened. The sheet takes the focus; the
    // caller learns it closed when the application regains the focus.
    virtual bool Share(const ShareRequest& request) = 0;
};

}  // namespace rov
