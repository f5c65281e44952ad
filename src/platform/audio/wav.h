#pragma once
// WAV files: writing clips out to listen to them while tuning, and reading 16-bit or float WAVs
// back (recordings of the mixer's output, tools).
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/files.h"

namespace rov {

files::Bytes EncodeWav(const AudioClip& clip);
// Atomic write; false with a reason when the file cannot be written.
bool SaveWav(const std::string& path, const AudioClip& clip, std::string* error = nullptr);
// 16-bit PCM or 32-bit float, mono or stereo (float is rounded to 16 bits). Anything else, or a
// damaged file, gives null with one log line.
std::shared_ptr<AudioClip> DecodeWav(const files::Bytes& bytes, const std::string& name);

}  // namespace rov
