#pragma once
// The orthographic camera the world is seen through. Its position and z rotation come from its
// transform; `orthographicSize` is half the view height in world units and the width follows
// the output's aspect ratio.
//
// Coordinate spaces:
//  - viewport: (0,0) bottom left, (1,1) top right of the view; z = distance in front of the camera.
//  - screen: pixels with the origin at the bottom left, y up (pointer code converts from SDL).
//  - pixel: pixels with the origin at the top left, y down, as Graphics draws.
#include <cstdint>
#include <vector>

#include "platform/core/gameobject.h"

namespace rov {

class Camera : public Component {
    ROV_COMPONENT(Camera)
  public:
    float orthographicSize = 5.0f;
    Color backgroundColor = Color::RGB(0x3A6EA5);
    // Several active cameras: the main one draws (see main()).

    Camera();
    Camera(const Camera& o);
    ~Camera() override;

    // The first active and enabled camera tagged "MainCamera", else the first active camera (in
    // creation order); null when there is none.
    static Camera* main();

    // Output size in pixels: the explicit target size when set, else the current renderer's
    // output, else 1920x1080.
    void SetTargetSize(int width, int height);
    void ClearTargetSize() { targetW_ = targetH_ = 0; }
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    // Screen pixels per world unit.
    float pixelsPerUnit() const;

    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector2 WorldToPixel(Vector2 world) const;
    Vector2 PixelToWorld(Vector2 pixel) const;
    // The world rectangle the camera sees (its bounding box when the camera is rotated).
    Rect ViewBounds() const;

    uint64_t creationSerial() const { return serial_; }
    size_t& registrySlot() { return slot_; }  // bookkeeping of the live list

  private:
    int targetW_ = 0, targetH_ = 0;
    uint64_t serial_;
    size_t slot_ = 0;
};

// World -> top-left pixel mapping of one camera for one frame, precomputed for renderers.
struct ViewTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // px = a*x + b*y + tx; py = c*x + d*y + ty
    float pixelsPerUnit = 1;
    float rotation = 0;  // camera rotation in degrees (world, counter-clockwise)
    Rect viewBounds;     // world box seen by the camera
    int width = 0, height = 0;
    // For an output of `width` x `height` pixels (the camera's own pixel size when omitted).
    static ViewTransform Of(const Camera& camera, int width, int height);
    static ViewTransform Of(const Camera& camera) {
        return Of(camera, camera.pixelWidth(), camera.pixelHeight());
    }
    Vector2 Inverse(Vector2 pixel) const;
    Vector2 Apply(Vector2 w) const { return {a * w.x + b * w.y + tx, c * w.x + d * w.y + ty}; }
    bool Overlaps(const Rect& worldBox) const {
        return worldBox.xMax() >= viewBounds.x && worldBox.x <= viewBounds.xMax() &&
               worldBox.yMax() >= viewBounds.y && worldBox.y <= viewBounds.yMax();
    }
};

}  // namespace rov
