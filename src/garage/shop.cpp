/*
 * Sells boosts, god mode and coin packs for gems. Each GemShopButton is a small state machine:
 * Update keeps it at canBuy or cannotBuy from the gem balance, a first TryBuy moves it to
 * shouldBuy, and a second one runs Buy, which debits, grants and saves. The buying flag holds off
 * Update while a confirmation is pending, and other buttons withdraw that confirmation by clearing
 * it. The subclasses supply the grant and the visuals, while BuyGodWindow makes its purchase in a
 * single step from the price on its button.
 */
#include "garage/shop.h"

#include <charconv>

#include "garage/garage_common.h"
#include "look/palette.h"
#include "platform/core/log.h"
#include "platform/services/analytics.h"
#include "platform/ui/animator.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "profile/new_player.h"
#include "profile/save_system.h"

namespace rov {

void GemShopButton::Start() {
    newPlayer = NewPlayer::instance;
    if (newPlayer) CheckMorphNeed();
}

void GemShopButton::Update() {
    if (!newPlayer) {
        // Until the profile exists the button does nothing.
        newPlayer = NewPlayer::instance;
        if (!newPlayer) return;
        CheckMorphNeed();
    }
    // A pending confirmation must be left alone here: CheckMorphNeed would put shouldBuy back to
    // canBuy, and the second tap would ask again instead of buying.
    if (!buying) CheckMorphNeed();
}

// Both branches also clear buying through the morph they call. A balance equal to the price is
// enough: 90 gems can buy at 90.
void GemShopButton::CheckMorphNeed() {
    if (!newPlayer) return;
    if (newPlayer->gems < price) {
        MorphButtonInShopState();
        state = EnumState::cannotBuy;
    } else {
        MorphButtonInCheckState();
        state = EnumState::canBuy;
    }
}

void GemShopButton::TryBuy() {
    if (!newPlayer) return;
    // Runs before the state is looked at, so even a tap on an offer that is too dear withdraws a
    // confirmation pending elsewhere.
    CancelOtherButtons();
    switch (state) {
        case EnumState::shouldBuy:
            Buy();
            // Leaves shouldBuy at once, so a further tap starts with a new question. With 110 gems
            // and a price of 90, the purchase leaves 20 and the button goes to cannotBuy.
            CheckMorphNeed();
            buying = false;
            garage::SetActive(cancelButton.get(), false);
            return;
        case EnumState::canBuy:
            // The state dates from the last check, and the balance may have dropped since.
            if (newPlayer->gems < price) return;
            MorphButtonInBuyState();
            buying = true;
            state = EnumState::shouldBuy;
            return;
        case EnumState::cannotBuy:
            // The gem packs bought with money sit on the same page.
            return;
    }
}

void GemShopButton::Buy() {
    NewPlayer* p = newPlayer.get();
    if (!p) return;
    // The debit comes first and decides the purchase: if it is refused, nothing is granted or
    // saved. Saving last puts the payment and the goods into the same save.
    if (!p->DebitGems(price)) {
        Log::Warning("shop: {} gems for a {} could not be taken, nothing bought", price, What());
        return;
    }
    garage::LogAnalytics(analytics::kEventSpendVirtualCurrency);
    Grant(*p);
    SaveSystem::Save(*p);
}

void GemShopButton::Play(const char* s) {
    if (Animator* a = VisualAnimator()) a->Play(s);
}

void GemShopButton::MorphButtonInCheckState() {
    buying = false;
    if (Text* t = VisualPrice()) {
        t->color = look::kPriceText;
        t->text = std::to_string(price);
    }
    garage::SetActive(VisualQuestionMark(), false);
    Play("Check");
}

void GemShopButton::MorphButtonInShopState() {
    buying = false;
    if (Text* t = VisualPrice()) {
        t->color = look::kGemShortfall;
        // Shows the shortfall as a negative number: 40 gems against a price of 90 gives -50. The
        // subtraction is done in 64 bits.
        t->text = std::to_string(std::int64_t(garage::Gems()) - price);
    }
    Play("Check");
    garage::SetActive(VisualQuestionMark(), false);
}

// Changes only the visuals; TryBuy sets buying and state itself.
void GemShopButton::MorphButtonInBuyState() {
    Play("Upgrade");
    garage::SetActive(VisualQuestionMark(), true);
    garage::SetActive(cancelButton.get(), true);
}

// ------------------------------------------------------------------------------------------------

void BuyBoost::CancelOtherButtons() {
    for (auto& c : otherButtons)
        if (c && c->buying) c->MorphButtonInCheckState();
    // Clearing the flag is enough: the god button's next Update calls CheckMorphNeed, which
    // restores both its look and its state.
    if (godButton) godButton->buying = false;
}

void BuyBoost::Grant(NewPlayer& p) {
    p.CreditBoost(1);
}

void BuyGod::CancelOtherButtons() {
    for (auto& c : otherButtons)
        if (c && c->buying) c->MorphButtonInCheckState();
    if (boostButton) boostButton->buying = false;
}

void BuyGod::Grant(NewPlayer& p) {
    // BuyGodWindow::Buy credits the same five seconds with its own literal, so change both
    // together.
    p.CreditGodMode(5.0f);
}

void BuyCoin::CancelOtherButtons() {
    // The comparison with this keeps a tap from withdrawing its own confirmation, should the list
    // contain this pack.
    for (auto& c : otherButtons)
        if (c && c.get() != this && c->buying) c->MorphButtonInCheckState();
    if (boostButton) boostButton->buying = false;
    if (godButton) godButton->buying = false;
}

void BuyCoin::Grant(NewPlayer& p) {
    // A coin credit also counts towards the current event's coins.
    p.CreditCoins(value);
}

// The visuals of a coin pack live in its template. Without one these getters return null, which
// the morph methods accept.
Animator* BuyCoin::VisualAnimator() const {
    return templ ? templ->animator.get() : nullptr;
}

Text* BuyCoin::VisualPrice() const {
    return templ ? templ->priceText.get() : nullptr;
}

GameObject* BuyCoin::VisualQuestionMark() const {
    return templ ? templ->questionMark.get() : nullptr;
}

void BuyCoinCancel::OnClick() {
    for (auto& c : buying)
        if (c) c->buying = false;
    if (buyBoost) buyBoost->buying = false;
    if (buyGod) buyGod->buying = false;
    garage::HideParentOf(this);
}

// ------------------------------------------------------------------------------------------------

void BuyGodWindow::Buy() {
    NewPlayer* p = NewPlayer::instance.get();
    const std::string text = buttonBuyText ? buttonBuyText->text : std::string();
    int gems = 0;
    const char* end = text.data() + text.size();
    // The whole text must be a number: "180" passes, while "180 gems" stops before the end and is
    // refused. A missing label reads as an empty text, which fails to parse, and a number too
    // large for int sets ec.
    auto [ptr, ec] = std::from_chars(text.data(), end, gems);
    if (!p) {
        Log::Warning("god-mode window: no profile, nothing bought");
    } else if (ec != std::errc() || ptr != end || gems < 0) {
        Log::Warning("god-mode window: price '{}' is not a whole number of gems, nothing bought", text);
    } else if (!p->DebitGems(gems)) {
        Log::Warning("god-mode window: {} gems could not be taken, nothing bought", gems);
    } else {
        garage::LogAnalytics(analytics::kEventSpendVirtualCurrency);
        p->CreditGodMode(5.0f);
        SaveSystem::Save(*p);
    }
    // Reached on every path, so the window closes whether or not the purchase went through.
    CancelTransaction();
}

void BuyGodWindow::CancelTransaction() {
    garage::SetActive(gameObject(), false);
}

}  // namespace rov
