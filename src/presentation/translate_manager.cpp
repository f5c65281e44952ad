/*
 * Puts the English or Romanian line on each label according to the language stored in the profile.
 * ChangeLanguage only writes the profile, while translateTexts gathers the components anew and has
 * each one read the profile again through SetText. To switch a scene that is already on screen,
 * call ChangeLanguage first and translateTexts after it.
 */
#include "presentation/translate_manager.h"

#include "platform/core/log.h"
#include "platform/ui/text.h"
#include "profile/new_player.h"

namespace rov {

void TranslatableText::Awake() {
    if (!text) text = GetComponent<Text>();
}

void TranslatableText::SetText() {
    const NewPlayer* player = NewPlayer::instance.get();
    if (!player || player->language.empty()) return;
    // Looked up here too, since SetText may be called while the field is still unset.
    if (!text) text = GetComponent<Text>();
    Text* label = text.get();
    if (!label) return;
    if (player->language == TranslateManager::kEnglish) {
        label->text = textEnglish;
    } else if (player->language == TranslateManager::kRomanian) {
        label->text = textRomana;
    }
}

void TranslateManager::Collect() {
    translatableTexts.clear();
    for (TranslatableText* t : FindObjectsOfType<TranslatableText>()) translatableTexts.emplace_back(t);
}

void TranslateManager::translateTexts() {
    Collect();
    for (const Ref<TranslatableText>& t : translatableTexts)
        if (t) t->SetText();
}

bool TranslateManager::ChangeLanguage(const std::string& language) {
    if (language != kEnglish && language != kRomanian) {
        Log::Warning("language '{}' is not one the game has texts for; keeping the current one", language);
        return false;
    }
    NewPlayer* player = NewPlayer::instance.get();
    if (!player) {
        Log::Warning("language change to {} with no profile loaded", language);
        return false;
    }
    player->language = language;
    return true;
}

std::string TranslateManager::OtherLanguage(const std::string& language) {
    // Any input but Romanian, even an empty one, gives Romanian, so ChangeLanguage accepts every
    // result.
    return language == kRomanian ? kEnglish : kRomanian;
}

}  // namespace rov
