#pragma once
// The parts the garage's panel builders make their widgets from: images, texts and labels from
// the text table, cards, pill buttons, gauges, the still and pulsing button states, carousels
// with their arrows, and the common frame of a tile with its price box. Sizes are in the pixels
// of the 1920x1080 reference canvas.
#include <string>
#include <vector>

#include "garage/garage_texts.h"
#include "platform/render/graphics.h"
#include "platform/ui/ui.h"

namespace rov {

class BuyableItem;
class GarageCarousel;
class SelectDeselect;

namespace panel_parts {

// A number as text.
std::string N(int n);

// A plain image (rounded by `radius`); it catches taps only when `raycast`.
Image* Img(Transform* parent, const std::string& name, Color c, Vector2 anchor, Vector2 pos, Vector2 size,
           float radius = 0, bool raycast = false);

// A picture, its aspect kept.
Image* Pic(Transform* parent, const std::string& name, SpriteRef sprite, Vector2 anchor, Vector2 pos,
           Vector2 size);

// A one-line text that shrinks to fit its box (down to half its size).
Text* Txt(Transform* parent, const std::string& name, const std::string& text, int size, Color c,
          TextAnchor align, Vector2 anchor, Vector2 pos, Vector2 box, bool bold = false);

// A Txt from the text table that follows the language.
Text* Label(Transform* parent, const std::string& name, GarageText id, int size, Color c, TextAnchor align,
            Vector2 anchor, Vector2 pos, Vector2 box, bool bold = false);

// A rounded card with a soft shadow below it (a sibling, so it can be scaled with the card's parent).
Image* Card(Transform* parent, const std::string& name, Color c, Vector2 anchor, Vector2 pos, Vector2 size,
            float radius = 36);

// Makes `img` a button (and a tap target).
Button* AddButton(Image* img);

// A rounded pill button with a centred label from the text table.
Button* Pill(Transform* parent, const std::string& name, GarageText label, Color c, Vector2 anchor,
             Vector2 pos, Vector2 size, int fontSize = 36);

// A full-area panel (drivers, levels, shop) with its title: a soft edge, then the panel itself,
// which catches taps so nothing behind it reacts.
Image* Overlay(Transform* parent, const std::string& name, GarageText title);

// A read-only bar from 0 to maxValue, with `ticks` - 1 dividers.
Slider* Gauge(Transform* parent, const std::string& name, Color fill, Vector2 anchor, Vector2 pos,
              Vector2 size, float maxValue, int ticks = 0);

// Colour of the object itself (and a scale reset of the pulsing child) as a still state.
AnimationClip Still(Color c, const std::string& pulsePath = "Content");

// The colour held while the child at `pulsePath` grows and shrinks, looping.
AnimationClip Pulse(Color c, const std::string& pulsePath = "Content");

// The yellow "?" shown on a button while its purchase waits for confirmation (off at first).
GameObject* QuestionMark(Transform* parent, const std::string& name, Vector2 anchor, Vector2 pos, float side);

// A paged horizontal scroll view with the carousel behaviour on it.
GarageCarousel* Carousel(Transform* parent, const std::string& name, const std::string& type, Vector2 anchor,
                         Vector2 pos, Vector2 size, RectTransform** contentOut);

// Round arrow buttons either side of a carousel; each turns a page as a swipe would.
void Arrows(Transform* parent, GarageCarousel* c, const std::string& suffix, Vector2 centre, float halfWidth);

// The price box of a tile: a navy pill with a coin and the price.
void PriceBox(Transform* tile, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size,
              BuyableItem* item);

struct TileParts {
    RectTransform* tile;
    SelectDeselect* selector;
    BuyableItem* item;
    Image* card;
    Image* stage;
};

// The common frame of a tile: the tile object with its selector and purchase, the card button,
// the coloured stage for the picture, the name and the price box.
TileParts Tile(Transform* content, const std::string& type, int n, Vector2 size, float stageHeight,
               Color stageColour, const std::string& title, GarageText titleId, Vector2 boxSize);

// `c` lightened towards white by k (0..1).
Color Light(Color c, float k);

// A titled row of an info panel with a value on the right and an optional gauge under it.
struct InfoRow {
    Text* value;
    Slider* gauge;
};

InfoRow InfoLine(Transform* panel, const std::string& name, GarageText caption, SpriteRef icon, float y,
                 const std::string& unit, Color gaugeColour, float gaugeMax, float width = 500);

// The vehicle as it looks on the road (body per skin, two wheels) fitted into `box`; the body image
// is returned with the skins, or null when those drawings are not available (no renderer).
Image* RoadVehiclePicture(Transform* parent, int tile, Vector2 box, std::vector<SpriteRef>& skins);

}  // namespace panel_parts
}  // namespace rov
