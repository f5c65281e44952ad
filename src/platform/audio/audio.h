#pragma once
// Everything game code needs for sound.
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_bank.h"
#include "platform/audio/synth.h"
#include "platform/audio/wav.h"
