#pragma once
// Everything the UI layer offers.
#include "platform/ui/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/factory.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/pointer.h"
#include "platform/ui/scroll.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
