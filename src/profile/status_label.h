#pragma once
// The start-up scene's status label: progress codes of the profile load and saves. When the
// start-up stalls the label shows the step reached; the last codes are kept for diagnosis.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>

#include "platform/core/gameobject.h"

namespace rov {

class StatusLabel {
  public:
    // How a code reaches the text widget on the label's object; installed once by the UI layer
    // (the profile has no view of its own).
    static inline std::function<void(GameObject&, const std::string&)> writer;

    void Bind(GameObject* labelObject) { target_ = labelObject; }
    GameObject* target() const { return target_.get(); }

    void SetText(const std::string& code) {
        text_ = code;
        trail_.push_back(code);
        if (trail_.size() > kTrail) trail_.pop_front();
        if (GameObject* go = target_.get(); go && writer) writer(*go, code);
    }
    const std::string& text() const { return text_; }
    const std::deque<std::string>& trail() const { return trail_; }
    void ClearTrail() { trail_.clear(); }

  private:
    static constexpr std::size_t kTrail = 512;
    Ref<GameObject> target_;
    std::string text_;
    std::deque<std::string> trail_;
};

}  // namespace rov
