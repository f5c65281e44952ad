#pragma once
// The level backgrounds: a sky and three layers of scenery (far range, clouds, near hills) that
// scroll against the car's motion at their own rates and wrap round. They are UI images on a
// canvas drawn before the world, so the ground and the car pass in front of them.
#include <string>

#include "platform/render/art.h"
#include "platform/render/world_renderer.h"
#include "platform/ui/canvas.h"

namespace rov::content {

// A canvas that the world pass draws first instead of the screen pass drawing it last.
class BackdropCanvas : public Canvas {
    ROV_COMPONENT(BackdropCanvas)
  public:
    bool drawsInScreenPass() const override { return false; }
};

// Draws the backdrop canvas on this object at the start of the world pass.
class BackdropPass : public WorldRenderer {
    ROV_COMPONENT(BackdropPass)
  public:
    static constexpr int kSortingOrder = -100000;
    BackdropPass() { sortingOrder = kSortingOrder; }
    void DrawWorld(Graphics& g, const ViewTransform& view) override;
};

enum class BackdropTheme { Meadow = 1, Desert = 2, Snow = 3, Mountains = 4, Moon = 5 };
BackdropTheme ThemeForLevel(int levelID);

// One repeat of a layer is this many canvas units wide; the layer wraps after that distance.
inline constexpr int kLayerPeriod = 960;
// Repeats side by side: enough to cover the widest screen while a layer sits anywhere in its wrap.
inline constexpr int kLayerTiles = 5;

Bitmap SkyPicture(BackdropTheme theme, int width, int height);
Bitmap FarLayerPicture(BackdropTheme theme);
Bitmap NearLayerPicture(BackdropTheme theme);
Bitmap CloudLayerPicture(BackdropTheme theme);

// The level's background object "Background" with the layers "BackgroundFar", "BackgroundClouds"
// and "BackgroundNear", each with its BackgroundParallax.
GameObject* BuildBackground(int levelID);

}  // namespace rov::content
