#pragma once
// The garage shop page: a boost charge, five seconds of god mode and six coin packs, each sold
// for gems with the two-tap purchase (first tap asks, second buys; any other shop button or the
// cancel button withdraws a pending confirmation). Also the separate god-mode window.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/gameobject.h"

namespace rov {

class Animator;
class Image;
class NewPlayer;
class Text;
class BuyBoost;
class BuyGod;
class BuyCoin;

// Behaviour shared by the three gem-priced buttons; they differ in price, grant, the buttons a
// tap withdraws and where their visuals live.
class GemShopButton : public Component {
  public:
    enum class EnumState { canBuy = 0, shouldBuy = 1, cannotBuy = 2 };

    EnumState state = EnumState::canBuy;
    int price = 0;
    bool buying = false;
    Ref<GameObject> cancelButton;
    Ref<NewPlayer> newPlayer;

    void Start() override;
    void Update() override;

    void TryBuy();
    void Buy();
    void CheckMorphNeed();
    virtual void CancelOtherButtons() = 0;
    void MorphButtonInBuyState();
    void MorphButtonInCheckState();
    void MorphButtonInShopState();

  protected:
    virtual void Grant(NewPlayer& player) = 0;
    virtual Animator* VisualAnimator() const = 0;
    virtual Text* VisualPrice() const = 0;
    virtual GameObject* VisualQuestionMark() const = 0;
    // What the purchase logs and grants, for the log line of a refused purchase.
    virtual const char* What() const = 0;

  private:
    void Play(const char* s);
};

class BuyBoost : public GemShopButton {
    ROV_COMPONENT(BuyBoost)
  public:
    Ref<Animator> animator;  // "Check", "Upgrade"
    Ref<GameObject> questionMark;
    Ref<Text> priceText;
    Ref<BuyGod> godButton;
    std::vector<Ref<BuyCoin>> otherButtons;  // the six coin packs

    BuyBoost() { price = 90; }
    void CancelOtherButtons() override;

  protected:
    void Grant(NewPlayer& player) override;
    Animator* VisualAnimator() const override { return animator.get(); }
    Text* VisualPrice() const override { return priceText.get(); }
    GameObject* VisualQuestionMark() const override { return questionMark.get(); }
    const char* What() const override { return "boost"; }
};

class BuyGod : public GemShopButton {
    ROV_COMPONENT(BuyGod)
  public:
    Ref<Animator> animator;
    Ref<GameObject> questionMark;
    Ref<Text> priceText;
    Ref<BuyBoost> boostButton;
    std::vector<Ref<BuyCoin>> otherButtons;

    BuyGod() { price = 180; }
    void CancelOtherButtons() override;

  protected:
    void Grant(NewPlayer& player) override;
    Animator* VisualAnimator() const override { return animator.get(); }
    Text* VisualPrice() const override { return priceText.get(); }
    GameObject* VisualQuestionMark() const override { return questionMark.get(); }
    const char* What() const override { return "god mode"; }
};

// Visuals of a coin pack button.
class ShopCoinTemplate : public Component {
    ROV_COMPONENT(ShopCoinTemplate)
  public:
    Ref<Image> backgroundImage;
    Ref<Text> priceText;
    Ref<Image> buyState;
    Ref<Animator> animator;  // "Check", "Upgrade"
    Ref<GameObject> questionMark;
};

class BuyCoin : public GemShopButton {
    ROV_COMPONENT(BuyCoin)
  public:
    Ref<ShopCoinTemplate> templ;
    std::uint32_t value = 0;                 // coins granted
    std::vector<Ref<BuyCoin>> otherButtons;  // the other five packs
    Ref<BuyBoost> boostButton;
    Ref<BuyGod> godButton;

    void CancelOtherButtons() override;

  protected:
    void Grant(NewPlayer& player) override;
    Animator* VisualAnimator() const override;
    Text* VisualPrice() const override;
    GameObject* VisualQuestionMark() const override;
    const char* What() const override { return "coin pack"; }
};

// The shop's cancel button.
class BuyCoinCancel : public Component {
    ROV_COMPONENT(BuyCoinCancel)
  public:
    std::vector<Ref<BuyCoin>> buying;
    Ref<BuyBoost> buyBoost;
    Ref<BuyGod> buyGod;
    void OnClick();
};

// A confirmation window selling god mode for the price written on its buy button.
class BuyGodWindow : public Component {
    ROV_COMPONENT(BuyGodWindow)
  public:
    Ref<Text> buttonBuyText;
    Ref<Text> descriptionText;

    // Takes the gems written on the button, grants five seconds and closes the window. A price
    // that is not a whole number of gems, or more gems than the player has, buys nothing (one
    // log line) and only closes the window.
    void Buy();
    void CancelTransaction();
};

}  // namespace rov
