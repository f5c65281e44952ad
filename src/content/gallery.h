#pragma once
// The widget gallery: a test scene with every UI widget on one screen (texts, buttons, toggle,
// slider, fills, a paged carousel, a grid, an animated window and a fading group).
// Scripted checks rely on "GalleryButton", whose taps count up in "GalleryLabel"
// ("Tapped 0 times", "Tapped 1 times", ...).
namespace rov {

void BuildGalleryScene();

}  // namespace rov
