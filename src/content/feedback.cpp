/*
 * Turns state the game already keeps into short visual answers on labels, sprites and canvas
 * pieces. Builders attach a component to a game object; from then on the component polls each
 * frame, compares what it sees with what it remembered, and starts its effect when something
 * changed. The timed effects share one convention: a timer of -1 means idle, 0 means just started,
 * and at the end the effect's object is hidden again. The boost flame has no such timer and lasts
 * as long as the car's boost. Labels and the garage burst run on unscaled time, pickups and the
 * flame on game time.
 */
#include "content/feedback.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "content/vehicles.h"
#include "driving/car_controller.h"
#include "look/hud_art.h"
#include "look/palette.h"
#include "platform/render/art.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/animator.h"
#include "platform/ui/ui.h"
#include "presentation/audio_manager.h"
#include "profile/new_player.h"
#include "track/collectibles_manager.h"

namespace rov::content {
namespace {

constexpr float kPi = 3.14159265f;

// Rises fast and then settles: half way through the time it has already covered 1 - 0.5 * 0.5 *
// 0.5 = 0.875 of the way. The clamp holds the result at 1 when a long frame overshoots.
float EaseOut(float k) {
    k = Mathf::Clamp01(k);
    return 1.0f - (1.0f - k) * (1.0f - k) * (1.0f - k);
}

// A star burst: a soft glow, a ring and eight rays, white so the renderer can tint it.
Bitmap BurstPicture(int n) {
    Bitmap img(n, n);
    const Vector2 c{n * 0.5f, n * 0.5f};
    art::FillCircle(
        img, c, n * 0.46f,
        Paint::Radial(
            c, n * 0.46f,
            {{0, Color(1, 1, 1, 0.85f)}, {0.5f, Color(1, 1, 1, 0.25f)}, {1, Color(1, 1, 1, 0.0f)}}));
    art::FillRing(img, c, n * 0.33f, n * 0.38f, Color(1, 1, 1, 0.8f));
    // The rays stand 45 degrees apart, even ones long and odd ones short. At n = 128 they reach
    // about 60 and 46 pixels from the middle, so even with half the line width added they end
    // within the 64 pixels to the edge.
    for (int k = 0; k < 8; ++k) {
        const float a = k * kPi / 4.0f;
        const float r0 = n * 0.12f, r1 = n * (k % 2 ? 0.36f : 0.47f);
        art::DrawLine(img, {c.x + r0 * std::cos(a), c.y + r0 * std::sin(a)},
                      {c.x + r1 * std::cos(a), c.y + r1 * std::sin(a)}, n * 0.035f, Color(1, 1, 1, 0.95f));
    }
    return img;
}

// A flame tongue pointing right: white-hot core, orange rim, fading tip.
Bitmap FlamePicture(int w, int h) {
    Bitmap img(w, h);
    const float cy = h * 0.5f;
    std::vector<Vector2> outer, inner;
    // Traces the upper edge from nozzle to tip. The square root narrows the shape to nothing at t
    // = 1, and the sine makes it fuller towards the middle. The core follows the same curve at 70%
    // of the length and half the width.
    for (int i = 0; i <= 24; ++i) {
        const float t = i / 24.0f;
        const float x = t * w;
        const float half = h * 0.46f * std::sqrt(std::max(0.0f, 1.0f - t)) *
                           (0.55f + 0.45f * std::sin(t * kPi * 0.9f + 0.3f));
        outer.push_back({x, cy - half});
        inner.push_back({x * 0.7f, cy - half * 0.5f});
    }
    // Walks back from tip to nozzle, mirroring each upper point across the centre line, so the
    // outline closes without crossing itself. With h = 96 the centre is 48, and a point at y = 18
    // gets a partner at 78. Only the first 25 points are read, never the ones being appended.
    for (int i = 24; i >= 0; --i) {
        outer.push_back({outer[size_t(i)].x, 2 * cy - outer[size_t(i)].y});
        inner.push_back({inner[size_t(i)].x, 2 * cy - inner[size_t(i)].y});
    }
    art::FillPolygon(img, outer,
                     Paint::Linear({0, cy}, {float(w), cy}, Color(1.0f, 0.62f, 0.12f, 0.95f),
                                   Color(1.0f, 0.3f, 0.05f, 0.0f)));
    // Filled after the orange shape so the white core lies on top of it.
    art::FillPolygon(
        img, inner,
        Paint::Linear({0, cy}, {w * 0.7f, cy}, Color(1, 1, 0.92f, 1.0f), Color(1.0f, 0.85f, 0.3f, 0.0f)));
    return img;
}

}  // namespace

// ---- counters ----------------------------------------------------------------------------------

std::optional<std::int64_t> CountUpText::ParseCount(const std::string& s) {
    // Separators are dropped wherever they stand, without checking for groups of three, so "1.5"
    // reads as 15. A sign or a letter rejects the whole text.
    std::int64_t v = 0;
    int digits = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(s[i]);
        if (ch >= '0' && ch <= '9') {
            // Fifteen digits stay far below the 64-bit limit, so the multiplication below cannot
            // overflow. Leading zeros count as digits too.
            if (++digits > 15) return std::nullopt;
            v = v * 10 + (ch - '0');
        } else if (ch == ' ' || ch == ',' || ch == '.') {
            continue;
        } else if (ch == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0) {
            ++i;  // a no-break space between groups
        } else {
            return std::nullopt;
        }
    }
    // An empty text, or one made of separators alone, is no number rather than zero.
    if (digits == 0) return std::nullopt;
    return v;
}

void CountUpText::Awake() {
    if (!text) text = GetComponent<Text>();
}

void CountUpText::StartPlus(std::int64_t amount) {
    if (!showPlus || amount <= 0) return;
    Text* t = text.get();
    if (!t) return;
    // The floating label is made at the first gain and reused for later ones, so a counter that
    // never rises carries no extra object.
    if (!plus_) {
        Text* p =
            ui::MakeText(t->transform(), t->gameObject()->name + "Plus", "", std::max(24, t->fontSize - 6),
                         look::kYellow, TextAnchor::MiddleLeft, ui::kLeft, {0, 0}, {200, 56}, true);
        p->wrap = false;
        p->shadowColor = look::kBlack.WithAlpha(0.5f);
        p->shadowOffset = {2, -2};
        plus_ = p;
    }
    // Right after the digits the counter shows.
    const float width = t->PreferredSize().x;
    // The width is that of the new full number, because LateUpdate puts the intermediate count
    // into the label only after this call. The "+N" therefore keeps clear of the digits while they
    // grow.
    if (auto* rt = plus_->gameObject()->GetComponent<RectTransform>()) rt->anchoredPosition = {width + 14, 0};
    // fmt rather than "+" + std::string: at -O3 GCC 12 inlines that into a memcpy it wrongly flags under
    // -Wrestrict (GCC bug 105329).
    plus_->text = fmt::format("+{}", counters::FormatCount(amount));
    plus_->gameObject()->SetActive(true);
    plusT_ = 0;
}

void CountUpText::LateUpdate() {
    Text* t = text.get();
    if (!t) return;
    const float dt = Time::unscaledDeltaTime;
    // written_ holds the last text this component wrote or accepted, so a difference means that
    // someone else changed the label. Without it the component would take its own intermediate
    // counts for new values.
    if (t->text != written_) {
        const auto v = ParseCount(t->text);
        if (!v) {
            written_ = t->text;
            have_ = false;
        } else if (!have_) {
            // The first number is adopted as it is, so a label filled at scene start does not
            // count up from zero.
            have_ = true;
            shown_ = target_ = from_ = *v;
            written_ = t->text;
        } else if (*v != target_) {
            if (*v > target_) {
                // The gain is measured from the old target, but the count goes on from the number
                // on show. With 120 shown on the way to 150, writing 200 floats "+50" while the
                // digits run from 120 to 200 over a fresh period.
                StartPlus(*v - target_);
                from_ = shown_;
                target_ = *v;
                t_ = 0;
            } else {
                shown_ = target_ = from_ = *v;
                written_ = t->text;
            }
        } else if (shown_ == target_) {
            written_ = t->text;
        }
    }
    if (have_ && shown_ != target_) {
        t_ += dt;
        const float k = seconds > 0 ? t_ / seconds : 1.0f;
        // From 100 to 200, half the time gives 100 + 87.5 rounded, so 188. At the end the target
        // is assigned directly, which also covers a `seconds` of zero.
        shown_ =
            k >= 1.0f ? target_ : from_ + std::int64_t(std::llround(double(target_ - from_) * EaseOut(k)));
        t->text = counters::FormatCount(shown_);
        written_ = t->text;
        const float pulse = 1.0f + 0.14f * std::sin(Mathf::Clamp01(k) * kPi);
        t->transform()->localScale = {pulse, pulse, 1};
        // Rounding can reach the target before the time is up: a gain of 1 gets there at about a
        // fifth of it. This block then stops running, so the scale has to be reset here and not
        // when k reaches 1.
        if (shown_ == target_) t->transform()->localScale = {1, 1, 1};
    }
    if (plus_ && plusT_ >= 0) {
        plusT_ += dt;
        const float k = plusT_ / 0.9f;
        if (k >= 1.0f) {
            plus_->gameObject()->SetActive(false);
            plusT_ = -1;
        } else if (auto* rt = plus_->gameObject()->GetComponent<RectTransform>()) {
            rt->anchoredPosition.y = 10 + 50 * EaseOut(k);
            // Stays opaque for the first 60% of its 0.9 seconds, then fades to nothing. Writing
            // the alpha on each step also undoes the fade of an earlier run.
            plus_->color.a = k < 0.6f ? 1.0f : 1.0f - (k - 0.6f) / 0.4f;
        }
    }
}

void AddCountUp(Text* counter) {
    if (counter && !counter->GetComponent<CountUpText>()) counter->gameObject()->AddComponent<CountUpText>();
}

// ---- pickups -----------------------------------------------------------------------------------

void PickupPop::Update() {
    Animator* a = pickupAnimator.get();
    if (!a || !burst) return;
    const std::string& state = a->currentState();
    // Matches any state name ending in "Collect" that has something before it; the bare word does
    // not count.
    const bool collecting =
        state.size() > 7 && state.compare(state.size() - 7, 7, "Collect") == 0 && a->isPlaying();
    if (collecting && !fired_) {
        // The latch gives one burst per collect animation, however many frames it lasts. It is
        // released once the animation is over, so a carrier used again can fire again.
        fired_ = true;
        t_ = 0;
        // Copies the place once, so the burst stays put while the pickup's own animation moves on.
        // Local positions agree only if both objects have the same parent.
        if (pickup) burst->transform()->localPosition = pickup->localPosition;
        burst->gameObject()->SetActive(true);
    }
    if (!collecting) fired_ = false;
    if (t_ < 0) return;
    t_ += Time::deltaTime;
    const float k = seconds > 0 ? t_ / seconds : 1.0f;
    if (k >= 1.0f) {
        burst->gameObject()->SetActive(false);
        t_ = -1;
        return;
    }
    const float s = 0.5f + 1.6f * EaseOut(k);
    burst->transform()->localScale = {s, s, 1};
    burst->transform()->localRotation = 40.0f * k;
    burst->color.a = 1.0f - k * k;
}

void AddPickupPop(GameObject* carrier, GameObject* pickup, Animator* pickupAnimator) {
    GameObject* go = GameObject::Create("PickupBurst", carrier->transform());
    auto* sr = go->AddComponent<SpriteRenderer>(ArtSprite(
        "pickup/burst", [] { return BurstPicture(128); }, {0.5f, 0.5f}, 128.0f));
    sr->sortingOrder = kOrderEffects;
    sr->color = Color::RGB(0xFFF1A8);
    go->SetActive(false);
    // The component sits on the carrier and not on the burst, which it switches on and off.
    auto* pop = carrier->AddComponent<PickupPop>();
    pop->pickupAnimator = pickupAnimator;
    pop->pickup = pickup->transform();
    pop->burst = sr;
}

// ---- boost -------------------------------------------------------------------------------------

void BoostFlame::Update() {
    const CarController* car = CarController::instance.get();
    const bool on = car && car->isBoosting && !car->hasDied;
    // Particles, tongue and trail colours are touched only when the boost starts or ends. The
    // builder leaves the flame off, which matches the initial false of was_.
    if (on != was_) {
        was_ = on;
        if (ParticleSystem* f = flame.get()) {
            if (on)
                f->Play();
            else
                f->Stop();
        }
        if (core) core->gameObject()->SetActive(on);
        if (auto* trail = GetComponentInChildren<TrailRenderer>()) {
            trail->startColor = on ? Color(1.0f, 0.72f, 0.25f, 0.7f) : Color(1, 1, 1, 0.45f);
            trail->endColor = on ? Color(1.0f, 0.35f, 0.1f, 0.0f) : Color(1, 1, 1, 0);
        }
    }
    if (on && core) {
        t_ += Time::deltaTime;
        // A flicker of the tongue's length and width.
        const float len = 1.0f + 0.18f * std::sin(t_ * 37.0f) + 0.1f * std::sin(t_ * 61.0f);
        // The sines run at unrelated rates, so the flicker does not visibly repeat. Length stays
        // within 0.72 to 1.28 and width within 0.92 to 1.08.
        const float wid = 1.0f + 0.08f * std::sin(t_ * 53.0f);
        core->transform()->localScale = {len, wid, 1};
    }
}

void AddBoostFlame(GameObject* car, Transform* exhaust) {
    GameObject* holder = GameObject::Create("BoostFlame", exhaust);
    // The exhaust's up is the car's back; the tongue is drawn pointing right, so turn it to "up".
    GameObject* tongue = GameObject::Create("BoostFlameCore", holder->transform());
    tongue->transform()->localRotation = 90.0f;
    auto* sr = tongue->AddComponent<SpriteRenderer>(ArtSprite(
        "car/boostflame", [] { return FlamePicture(256, 96); }, {0.0f, 0.5f}, 160.0f));
    sr->sortingOrder = kOrderTrail;
    tongue->SetActive(false);
    auto* ps = holder->AddComponent<ParticleSystem>();
    ps->sortingOrder = kOrderTrail;
    ps->looping = true;
    ps->playOnAwake = false;
    // At 70 particles a second living at most 0.3 seconds, about 21 are alive at once.
    ps->rateOverTime = 70;
    ps->startLifetimeMin = 0.12f;
    ps->startLifetimeMax = 0.3f;
    ps->startSpeedMin = 4.0f;
    ps->startSpeedMax = 7.0f;
    ps->startSizeMin = 0.22f;
    ps->startSizeMax = 0.42f;
    ps->angle = 12;
    ps->radius = 0.08f;
    ps->startColor = Color::RGB(0xFFC04A);
    ps->colorOverLifetimeStart = Color::RGB(0xFFF2C0);
    ps->colorOverLifetimeEnd = Color(1.0f, 0.3f, 0.1f, 0.0f);
    ps->sizeOverLifetimeStart = 1.0f;
    ps->sizeOverLifetimeEnd = 0.3f;
    // Placed on the car, so that its search through children can also reach a trail attached
    // elsewhere on the car.
    auto* b = car->AddComponent<BoostFlame>();
    b->flame = ps;
    b->core = sr;
}

// ---- garage ------------------------------------------------------------------------------------

void PurchaseCelebration::Celebrate() {
    if (!burst) return;
    burst->gameObject()->SetActive(true);
    t_ = 0;
    if (AudioManager* a = AudioManager::instance.get()) a->Play("Purchase");
}

void PurchaseCelebration::Update() {
    if (const NewPlayer* p = NewPlayer::instance.get()) {
        const std::int64_t coins = p->coins, gems = p->gems;
        // Any drop in either balance counts as a purchase, while the first reading is only stored.
        // Spending and earning the same amount between two frames goes unseen, since only the
        // balances are compared.
        if (have_ && (coins < coins_ || gems < gems_)) Celebrate();
        have_ = true;
        coins_ = coins;
        gems_ = gems;
    }
    if (t_ < 0 || !burst) return;
    t_ += Time::unscaledDeltaTime;
    const float k = seconds > 0 ? t_ / seconds : 1.0f;
    if (k >= 1.0f) {
        burst->gameObject()->SetActive(false);
        t_ = -1;
        return;
    }
    // The confetti flies out and falls a little; the ring grows and fades.
    int i = 0;
    // i counts confetti only, as the ring leaves the loop body before the increment. Piece 4 flies
    // at 4 * 20 + 7 = 87 degrees to a radius of 320. The 18 in the angle must match the number of
    // pieces the builder makes.
    for (Transform* piece : burst->transform()->children()) {
        auto* rt = piece->gameObject()->GetComponent<RectTransform>();
        auto* img = piece->gameObject()->GetComponent<Image>();
        if (!rt || !img) continue;
        if (piece->gameObject()->name == "CelebrationRing") {
            const float s = 0.4f + 1.4f * EaseOut(k);
            piece->localScale = {s, s, 1};
            img->color.a = 0.7f * (1.0f - k);
            continue;
        }
        const float a = (i * 360.0f / 18.0f + 7.0f * float(i % 3)) * kPi / 180.0f;
        const float r = (320.0f + 90.0f * float(i % 4)) * EaseOut(k);
        rt->anchoredPosition = {r * std::cos(a), r * std::sin(a) - 260.0f * k * k};
        piece->localRotation = 360.0f * k * (i % 2 ? 1.0f : -1.0f);
        img->color.a = k < 0.7f ? 1.0f : 1.0f - (k - 0.7f) / 0.3f;
        ++i;
    }
}

PurchaseCelebration* AddPurchaseCelebration(Transform* canvas) {
    RectTransform* burst = ui::MakeRect(canvas, "PurchaseCelebration", ui::kCenter, {0, 60}, {10, 10});
    Image* ring = ui::MakeImage(burst->transform(), "CelebrationRing", look::kCelebrationRing, ui::kCenter,
                                {}, {360, 360}, 180);
    // Neither the ring nor the confetti takes presses, so the buttons beneath keep working during
    // the burst.
    ring->raycastTarget = false;
    const Color colours[] = {look::kYellow, look::kGreen,  look::kBlue,
                             look::kRed,    look::kPurple, look::kOrange};
    for (int i = 0; i < 18; ++i) {
        Image* piece =
            ui::MakeImage(burst->transform(), "Confetti" + std::to_string(i), colours[i % 6], ui::kCenter, {},
                          i % 3 == 0 ? Vector2{22, 22} : Vector2{30, 14}, i % 3 == 0 ? 11.0f : 3.0f);
        piece->raycastTarget = false;
    }
    burst->gameObject()->SetActive(false);
    auto* c = canvas->gameObject()->AddComponent<PurchaseCelebration>();
    c->burst = burst;
    return c;
}

}  // namespace rov::content
