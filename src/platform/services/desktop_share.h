#pragma once
// The share sheet on a desktop: the subject and the message go on the clipboard and are shown in
// an on-screen sheet ("ShareSheet", texts "ShareTitle", "ShareSubject", "ShareMessage",
// "ShareClipboardNote") that closes on the next tap anywhere. Like a phone's sheet it takes the
// focus while open (Application::SetFocus(false)) and gives it back when closed, which is how the
// caller learns it closed. One sheet at a time: a second Share while one is open returns false.
// Call from the main thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/services/share.h"

namespace rov {

struct DesktopShareSettings {
    // Puts text on the clipboard; true on success. Empty: SDL's clipboard while SDL video runs
    // (headless runs without video skip it and say so on the sheet).
    std::function<bool(const std::string&)> setClipboard;
};

class DesktopShareService final : public ShareService {
  public:
    explicit DesktopShareService(DesktopShareSettings settings = {});
    ~DesktopShareService() override;
    DesktopShareService(const DesktopShareService&) = delete;
    DesktopShareService& operator=(const DesktopShareService&) = delete;

    bool IsSheetOpen() const;
    // The clipboard text for a request: subject and message on separate lines.
    static std::string ClipboardText(const ShareRequest& request);

    bool Share(const ShareRequest& request) override;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace rov
