#pragma once
// Texts authored in the scenes in both languages. A TranslatableText shows its English or
// Romanian line by the profile's language when it starts and whenever it is enabled; the scene's
// TranslateManager switches the language and re-applies every text that is shown at that moment
// (hidden ones catch up when they are enabled).
#include <string>
#include <vector>

#include "platform/core/gameobject.h"

namespace rov {

class Text;

class TranslatableText : public Component {
    ROV_COMPONENT(TranslatableText)
  public:
    std::string textEnglish;
    std::string textRomana;
    // The label it drives; the Text on the same object when left unset.
    Ref<Text> text;

    TranslatableText() = default;
    TranslatableText(std::string english, std::string romanian)
        : textEnglish(std::move(english)), textRomana(std::move(romanian)) {}

    // Shows the line of the current language. Without a profile, with no language yet or with a
    // language the game has no texts for, the label keeps what it reads.
    void SetText();

    void Awake() override;
    void OnEnable() override { SetText(); }
    void Start() override { SetText(); }
};

class TranslateManager : public Component {
    ROV_COMPONENT(TranslateManager)
  public:
    static constexpr const char* kEnglish = "English";
    static constexpr const char* kRomanian = "Romanian";

    // The texts found in the scene the last time they were collected.
    std::vector<Ref<TranslatableText>> translatableTexts;

    // Only collects: each text applies the language itself when it starts.
    void Start() override { Collect(); }

    // Collects the shown texts again and applies the current language to each.
    void translateTexts();
    // Sets the profile's language to "English" or "Romanian"; any other name is refused with one
    // log line and changes nothing. Texts are not refreshed here (translateTexts does that).
    // Returns whether the language was taken.
    bool ChangeLanguage(const std::string& language);

    // The other one of the two languages (the switch control flips between them).
    static std::string OtherLanguage(const std::string& language);

  private:
    void Collect();
};

}  // namespace rov
