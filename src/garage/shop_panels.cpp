// The shop with its gem, coin and power-up offers, the purchase cancel button and the god-mode window.
#include "garage/garage_panels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "garage/buyable_items.h"
#include "garage/garage_art.h"
#include "garage/garage_texts.h"
#include "garage/info_panels.h"
#include "garage/panel_parts.h"
#include "garage/shop.h"
#include "garage/shop_settings.h"
#include "garage/tiles.h"
#include "garage/upgrades.h"
#include "garage/vehicle_art.h"
#include "look/palette.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "profile/selector_manager.h"
#include "track/collectibles_manager.h"

namespace rov {

using namespace panel_parts;

namespace {

// A shop offer's price pill: a gem and the price, with a question mark while confirming.
struct PricePill {
    Image* pill;
    Text* price;
    Image* gem;
};

// Derives all inner sizes from the pill's size. For {220, 76} the gem is 58 square, the font 39
// and the text box 136 by 66, moved 22.8 to the right to clear the gem. The price is written later
// by the morph methods of GemShopButton.
PricePill GemPrice(Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    Image* pill = Img(parent, "Pill", look::kNavy, anchor, pos, size, size.y / 2);
    // Gem and price sit inside the pill, so they grow and shrink with it when the pill pulses.
    RectTransform* content = ui::MakeStretched(pill->transform(), "Content");
    Image* gem =
        Pic(content->transform(), "Gem", garage_art::Gem(), ui::kLeft, {12, 0}, {size.y - 18, size.y - 18});
    Text* price =
        Txt(content->transform(), "Price", "", int(size.y * 0.52f), Color::white(), TextAnchor::MiddleCenter,
            ui::kCenter, {size.y * 0.3f, 0}, {size.x - size.y - 8, size.y - 10}, true);
    return {pill, price, gem};
}

// Adds the two states that GemShopButton plays by name, "Check" and "Upgrade". The clips address a
// child called "Pill", the name GemPrice gives its image, so these three strings must stay in step
// with those users.
Animator* OfferStates(GameObject* go) {
    auto* anim = go->AddComponent<Animator>();
    // The pill changes colour and pulses; the offer card keeps its own look.
    AnimationClip check;
    // Sets colour and scale explicitly, so that returning from "Upgrade" at any point of the pulse
    // brings back a navy pill at normal size.
    check.Colour("Pill", {{0.0f, look::kNavy}}).Scale("Pill", {{0.0f, {1, 1}}});
    AnimationClip upgrade;
    // The pulse swells to 1.08 at 0.35 s and is back at 1 by 0.7 s. Starting and ending on the
    // same scale lets the loop repeat without a jump.
    upgrade.Colour("Pill", {{0.0f, look::kPurple}})
        .Scale("Pill", {{0.0f, {1, 1}}, {0.35f, {1.08f, 1.08f}}, {0.7f, {1, 1}}}, true);
    upgrade.loop = true;
    anim->AddState("Check", check);
    anim->AddState("Upgrade", upgrade);
    return anim;
}

// Returns the card, not the root it sits in. Offers are placed on the card, while the carousel
// needs the root, which callers reach through the card's parent.
Image* ShopPage(Transform* content, const std::string& name, GarageText title) {
    // The page is laid out by the carousel; its shadow moves with it.
    RectTransform* root = ui::MakeRect(content, name, ui::kCenter, {0, 0}, {660, 640});
    Image* page = Card(root->transform(), name + "Card", look::kPanel, ui::kCenter, {0, 0}, {660, 640}, 40);
    page->raycastTarget = false;
    Label(page->transform(), name + "Title", title, 40, look::kInk, TextAnchor::MiddleCenter, ui::kTop,
          {0, -20}, {600, 56}, true);
    return page;
}

}  // namespace

// Scales each page by its distance from the middle of the carousel: full size in the middle,
// sideScale at one page step or more, and a linear blend between.
void ShopPageFocus::OnCanvasLayout() {
    GarageCarousel* c = carousel.get();
    auto* scroll = c ? c->GetComponent<ScrollRect>() : nullptr;
    auto* paging = c ? c->GetComponent<PagedScroll>() : nullptr;
    // Without a scroll view, its content or a paging step there is nothing to measure. The test on
    // pageStep also protects the division below.
    if (!scroll || !scroll->content || !paging || paging->pageStep <= 0) return;
    const float contentX = scroll->content->anchoredPosition.x;
    for (const Ref<RectTransform>& page : c->pages) {
        if (!page) continue;
        // A page's own position plus the content's scroll offset gives its distance from the
        // middle. With a step of 900, a page at 900 and content at -450, that is 450, or half a
        // step.
        const float away = std::fabs(page->anchoredPosition.x + contentX) / paging->pageStep;
        // The distance is capped at one step, so pages further out do not shrink any more. With a
        // sideScale of 0.8, half a step gives 1 - 0.2 * 0.5 = 0.9.
        const float k = 1.0f + (sideScale - 1.0f) * std::min(1.0f, away);
        page->transform()->localScale = {k, k, 1};
    }
}

// Builds three carousel pages, fills them with offers, then adds the arrows, the cancel button and
// the toggle that opens the shop. The panel is left hidden, and the widgets are handed on through
// w.
RectTransform* BuildShopPanel(Transform* parent, GarageWidgets& w) {
    Image* back = Overlay(parent, "ScrollShopGems", GarageText::Shop);
    Transform* p = back->transform()->parent();
    RectTransform* content = nullptr;
    const Vector2 centre{930, 470};
    // The lower left corner is the centre minus half the size: {930, 470} - {880, 330} = {50,
    // 140}.
    GarageCarousel* c = Carousel(p, "ShopCarousel", "SHOP", ui::kBottomLeft, centre - Vector2{880, 330},
                                 {1760, 660}, &content);
    Image* gems = ShopPage(content->transform(), "ShopPageGems", GarageText::GemsPage);
    Image* powers = ShopPage(content->transform(), "ShopPagePowerUps", GarageText::ConsumablesPage);
    Image* coins = ShopPage(content->transform(), "ShopPageCoins", GarageText::CoinsPage);
    // This order is the order of the pages in the carousel. The carousel gets each card's parent,
    // the root made by ShopPage, so that it moves the whole page.
    for (Image* page : {gems, powers, coins})
        c->pages.push_back(page->transform()->parent()->gameObject()->GetComponent<RectTransform>());
    c->Layout();
    c->gameObject()->AddComponent<ShopPageFocus>()->carousel = c;

    const ShopSettings& settings = ShopSettings::Get();
    // Places six cells in three columns and two rows, relative to the page centre. Cell 0 is at
    // {-207, 110}; cell 4 is column 1 of row 1, so {0, -158}. Cells of 190 by 250 leave gaps of 17
    // and 18 units.
    auto cellPos = [](int k) {
        return Vector2{-207.0f + float(k % 3) * 207.0f,
                       110.0f - float(k / 3) * 268.0f};  // NOLINT(bugprone-integer-division): row
    };

    // Emptied first so that building the panel again does not keep buttons from an earlier build.
    w.gemPacks.clear();
    for (int k = 0; k < 6; ++k) {
        Image* cell = Img(gems->transform(), "BuyGems" + N(k + 1), look::kGemCell, ui::kCenter, cellPos(k),
                          {190, 250}, 28, true);
        // Pack k stands at index k, matching ShopSettings::gemPacks. No click handler is attached
        // here, unlike the coin and power-up offers below; the button is only handed on.
        w.gemPacks.push_back(AddButton(cell));
        Pic(cell->transform(), "Picture", garage_art::GemPile(k), ui::kTop, {0, -10}, {170, 120});
        Txt(cell->transform(), "Amount", counters::FormatCount(ShopSettings::Get().gemPacks[size_t(k)].gems),
            34, look::kInk, TextAnchor::MiddleCenter, ui::kTop, {0, -132}, {176, 44}, true);
        Image* pill = Img(cell->transform(), "Pill", look::kTeal, ui::kBottom, {0, 12}, {166, 54}, 27);
        Txt(pill->transform(), "Price", "", 28, Color::white(), TextAnchor::MiddleCenter, ui::kCenter, {0, 0},
            {150, 46}, true);
    }

    struct Offer {
        const char* name;
        GarageText title, grant;
        SpriteRef icon;
        float y;
    };
    // The order matters: the loop below makes entry 0 the boost and the other one god mode. Cards
    // 250 high at 110 and -160 leave 20 units between them.
    const Offer offers[] = {
        {"BuyBoost", GarageText::Boost, GarageText::BoostGrant, garage_art::BoostIcon(), 110},
        {"BuyGod", GarageText::GodMode, GarageText::GodGrant, garage_art::GodIcon(), -160}};
    for (int i = 0; i < 2; ++i) {
        const Offer& o = offers[i];
        Image* card =
            Img(powers->transform(), o.name, look::kPowerCell, ui::kCenter, {0, o.y}, {600, 250}, 32, true);
        Button* b = AddButton(card);
        Transform* t = card->transform();
        Image* disc = Img(t, "IconDisc", Color::white(), ui::kLeft, {24, 0}, {170, 170}, 85);
        Pic(disc->transform(), "Icon", o.icon, ui::kCenter, {0, 0}, {130, 130});
        Label(t, std::string(o.name) + "Title", o.title, 44, look::kInk, TextAnchor::MiddleLeft, ui::kTopLeft,
              {222, -26}, {350, 60}, true);
        Label(t, std::string(o.name) + "Grant", o.grant, 28, look::kMuted, TextAnchor::MiddleLeft,
              ui::kTopLeft, {222, -88}, {350, 44});
        PricePill pp = GemPrice(t, ui::kBottomLeft, {222, 26}, {220, 76});
        GameObject* q = QuestionMark(t, "QuestionMark", ui::kTopRight, {-14, -14}, 56);
        Animator* anim = OfferStates(card->gameObject());
        // The branches create different component types, and this common pointer lets one listener
        // serve both. Neither branch sets a price: the constructors do, 90 for the boost and 180
        // for god mode.
        GemShopButton* button;
        if (i == 0) {
            auto* boost = card->gameObject()->AddComponent<BuyBoost>();
            boost->animator = anim;
            boost->priceText = pp.price;
            boost->questionMark = q;
            w.boost = boost;
            button = boost;
        } else {
            auto* god = card->gameObject()->AddComponent<BuyGod>();
            god->animator = anim;
            god->priceText = pp.price;
            god->questionMark = q;
            w.god = god;
            button = god;
        }
        // The listener keeps a Ref and tests it before each call, so a tap does nothing once the
        // Ref is empty.
        Ref<GemShopButton> ref = button;
        b->onClick.AddListener([ref] {
            if (ref) ref->TryBuy();
        });
    }

    // Index k in this list is the pack at index k in the settings.
    w.coinPacks.clear();
    for (int k = 0; k < 6; ++k) {
        const CoinPack& pack = settings.coinPacks[size_t(k)];
        Image* cell = Img(coins->transform(), "BuyCoin" + N(k + 1), look::kCoinCell, ui::kCenter, cellPos(k),
                          {190, 250}, 28, true);
        Button* b = AddButton(cell);
        Transform* t = cell->transform();
        Pic(t, "Picture", garage_art::CoinPile(k), ui::kTop, {0, -10}, {170, 120});
        // fmt rather than "+" + std::string: at -O3 GCC 12 inlines that into a memcpy it wrongly
        // flags under -Wrestrict (GCC bug 105329).
        Txt(t, "Amount", fmt::format("+{}", counters::FormatCount(pack.coins)), 32, look::kInk,
            TextAnchor::MiddleCenter, ui::kTop, {0, -132}, {180, 44}, true);
        // Creates the "Pill" child of this cell that the clips from OfferStates animate.
        PricePill pp = GemPrice(t, ui::kBottom, {0, 12}, {170, 56});
        GameObject* q = QuestionMark(t, "QuestionMark", ui::kTopRight, {-8, -8}, 46);
        auto* templ = cell->gameObject()->AddComponent<ShopCoinTemplate>();
        templ->backgroundImage = pp.pill;
        templ->priceText = pp.price;
        templ->buyState = pp.gem;
        templ->animator = OfferStates(cell->gameObject());
        templ->questionMark = q;
        auto* coin = cell->gameObject()->AddComponent<BuyCoin>();
        // BuyCoin finds its animator, price text and question mark only through this template.
        coin->templ = templ;
        // The price is what the player pays in gems and the value is what Grant credits in coins.
        // With the default first pack that is 50 gems for 10000 coins.
        coin->price = pack.gems;
        coin->value = pack.coins;
        Ref<BuyCoin> ref = coin;
        b->onClick.AddListener([ref] {
            if (ref) ref->TryBuy();
        });
        w.coinPacks.push_back(coin);
    }
    Arrows(p, c, "Shop", centre, 900);

    // BuyCoinCancel::OnClick hides the parent of the button, so the button needs a holder of its
    // own. Placed directly on the panel, it would take the whole shop away with it.
    RectTransform* holder = ui::MakeRect(p, "BuyCoinCancelHolder", ui::kBottom, {0, 36}, {260, 76});
    Button* cancel = Pill(holder->transform(), "BuyCoinCancel", GarageText::Cancel, look::kCoral, ui::kCenter,
                          {0, 0}, {260, 76});
    auto* cc = cancel->gameObject()->AddComponent<BuyCoinCancel>();
    Ref<BuyCoinCancel> ccRef = cc;
    cancel->onClick.AddListener([ccRef] {
        if (ccRef) ccRef->OnClick();
    });
    // Hidden until a purchase is waiting for its second tap.
    holder->gameObject()->SetActive(false);
    w.coinCancel = cc;

    // The shop opens through this toggle when a price cannot be paid; it lives beside the panel,
    // so it exists while the panel is hidden.
    RectTransform* toggleObject = ui::MakeRect(parent, "ShopToggle", ui::kCenter, {0, 0}, {0, 0});
    // Switches the shop panel through its list of active objects.
    auto* toggle = toggleObject->gameObject()->AddComponent<UIToggle>();
    toggle->activeObjects.push_back(p->gameObject());
    w.openShop = toggle;
    w.shop = c;
    w.shopPanel = p->gameObject();
    // Hidden only at the end, after all offers and listeners are in place.
    p->gameObject()->SetActive(false);
    return p->gameObject()->GetComponent<RectTransform>();
}

// Builds the cancel button for purchases made outside the shop page and returns its holder. As in
// the shop, the holder is the object that starts hidden, not the button.
RectTransform* BuildPurchaseCancel(Transform* parent, GarageWidgets& w) {
    // Under the carousels' centre, where every panel leaves room for it.
    RectTransform* holder = ui::MakeRect(parent, "BuyCancelHolder", ui::kBottomLeft, {530, 212}, {260, 76});
    Button* cancel = Pill(holder->transform(), "BuyCancel", GarageText::Cancel, look::kCoral, ui::kCenter,
                          {0, 0}, {260, 76});
    auto* bc = cancel->gameObject()->AddComponent<BuyCancelButton>();
    Ref<BuyCancelButton> ref = bc;
    cancel->onClick.AddListener([ref] {
        if (ref) ref->OnClick();
    });
    holder->gameObject()->SetActive(false);
    w.buyCancel = bc;
    return holder;
}

// Builds the window over a stretched root and leaves it hidden. BuyGodWindow sits on that root, so
// CancelTransaction takes away the dimming and the card together.
RectTransform* BuildGodWindow(Transform* parent, GarageWidgets& w) {
    RectTransform* root = ui::MakeStretched(parent, "BuyGodWindow");
    Image* dim = root->gameObject()->AddComponent<Image>(look::kGodWindowDim);
    // The dimming layer catches pointer input, which keeps taps beside the card from reaching the
    // controls behind the window.
    dim->raycastTarget = true;
    Image* card =
        Card(root->transform(), "BuyGodWindowCard", look::kPanel, ui::kCenter, {0, 0}, {780, 500}, 44);
    Transform* t = card->transform();
    Image* disc = Img(t, "BuyGodWindowDisc", look::kPowerCell, ui::kTop, {0, -30}, {150, 150}, 75);
    Pic(disc->transform(), "BuyGodWindowIcon", garage_art::GodIcon(), ui::kCenter, {0, 0}, {116, 116});
    Label(t, "BuyGodWindowTitle", GarageText::GodWindowTitle, 48, look::kInk, TextAnchor::MiddleCenter,
          ui::kTop, {0, -190}, {700, 60}, true);
    Text* description =
        ui::MakeText(t, "BuyGodWindowDescription", GarageString(GarageText::GodWindowDescription), 30,
                     look::kMuted, TextAnchor::UpperCenter, ui::kTop, {0, -258}, {660, 90});
    TranslateLabel(description, GarageText::GodWindowDescription);

    Image* buy = Img(t, "BuyGodWindowBuy", look::kPurple, ui::kBottom, {-150, 34}, {300, 96}, 48, true);
    Button* buyButton = AddButton(buy);
    Pic(buy->transform(), "Gem", garage_art::Gem(), ui::kLeft, {22, 0}, {62, 62});
    // This text is also the price that is charged: BuyGodWindow::Buy reads the number back from
    // it. It must stay plain digits, since a unit or a thousands separator would make the purchase
    // fail.
    Text* price = Txt(buy->transform(), "Price", std::to_string(ShopSettings::Get().godWindowGems), 44,
                      Color::white(), TextAnchor::MiddleCenter, ui::kCenter, {30, 0}, {190, 80}, true);
    Button* cancel = Pill(t, "BuyGodWindowCancel", GarageText::Cancel, look::kSlate, ui::kBottom, {180, 34},
                          {240, 96}, 38);

    auto* window = root->gameObject()->AddComponent<BuyGodWindow>();
    // Connects the label above with the code that parses it; without it Buy refuses every
    // purchase.
    window->buttonBuyText = price;
    window->descriptionText = description;
    Ref<BuyGodWindow> ref = window;
    buyButton->onClick.AddListener([ref] {
        if (ref) ref->Buy();
    });
    cancel->onClick.AddListener([ref] {
        if (ref) ref->CancelTransaction();
    });
    root->gameObject()->SetActive(false);
    w.godWindow = window;
    return root;
}

}  // namespace rov
