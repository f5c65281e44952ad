#pragma once
// Everything of the rendering layer.
#include "platform/render/art.h"
#include "platform/render/camera.h"
#include "platform/render/fonts.h"
#include "platform/render/graphics.h"
#include "platform/render/mesh.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/screen_layer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture_cache.h"
#include "platform/render/trail_renderer.h"
#include "platform/render/world_renderer.h"
