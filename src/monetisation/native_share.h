#pragma once
// The share button: sends the player's invitation link through the platform's share sheet, one
// sheet at a time, for a signed-in player while the remote switch useReferral is "yes".
#include <functional>
#include <string>
#include <utility>

#include "platform/core/gameobject.h"

namespace rov {

class NativeShare : public Component {
    ROV_COMPONENT(NativeShare)
  public:
    static constexpr const char* kChooserTitle = "Referral program";

    bool shareAvailable = true;
    bool inFocus = true;
    // Where the invitation link comes from; empty: the connection state's long link.
    static inline std::function<std::string()> referralLink;

    void Awake() override;
    void OnApplicationFocus(bool focus) override { inFocus = focus; }
    void ShareInfo();

    // Subject and message for a language and a link; both empty for another language.
    static std::pair<std::string, std::string> ShareTexts(const std::string& language,
                                                          const std::string& link);

  private:
    Routine Sharing();
};

}  // namespace rov
