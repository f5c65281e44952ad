/*
 * Turns a clip into the bytes of a 16-bit PCM WAV file and reads WAV bytes back into a clip. Both
 * directions build on helpers that handle little-endian numbers and four-letter tags byte by byte,
 * so the host's byte order does not shape the file. Encoding writes one fixed layout, while
 * decoding steps from chunk to chunk and needs the format before the samples. The reading helpers
 * do not check bounds, so DecodeWav compares offsets with the buffer size first.
 */
#include "platform/audio/wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/log.h"

namespace rov {

namespace {
void Put32(files::Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(files::Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(files::Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}
// Each byte is widened before it is shifted: 0x80 or more shifted left by 24 as a plain int would
// run into the sign bit.
uint32_t Get32(const files::Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Get16(const files::Bytes& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
bool Tag(const files::Bytes& b, size_t at, const char* tag) {
    return std::memcmp(&b[at], tag, 4) == 0;
}
}  // namespace

files::Bytes EncodeWav(const AudioClip& clip) {
    const auto& data = clip.data();
    auto dataBytes = static_cast<uint32_t>(data.size() * 2);
    auto channels = static_cast<uint16_t>(clip.channels());
    auto rate = static_cast<uint32_t>(clip.frequency());
    files::Bytes b;
    b.reserve(44 + dataBytes);
    PutTag(b, "RIFF");
    // The RIFF size leaves out the file's first 8 bytes: 4 for "WAVE", 24 for the format chunk and
    // 8 for the data chunk's header make 36.
    Put32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, channels);
    Put32(b, rate);
    // Bytes per second, and on the next line bytes per frame: stereo at 44100 Hz gives 176400 and
    // 4.
    Put32(b, rate * channels * 2);
    Put16(b, static_cast<uint16_t>(channels * 2));
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, dataBytes);
    for (int16_t s : data) Put16(b, static_cast<uint16_t>(s));
    return b;
}

bool SaveWav(const std::string& path, const AudioClip& clip, std::string* error) {
    return files::WriteAtomic(path, EncodeWav(clip), error);
}

std::shared_ptr<AudioClip> DecodeWav(const files::Bytes& b, const std::string& name) {
    auto refuse = [&name](const char* why) {
        Log::Warning("audio: WAV '{}' refused: {}", name, why);
        return std::shared_ptr<AudioClip>();
    };
    if (b.size() < 12 || !Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) return refuse("not a RIFF/WAVE file");
    size_t at = 12;
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFmt = false;
    while (at + 8 <= b.size()) {
        uint32_t size = Get32(b, at + 4);
        size_t body = at + 8;
        if (Tag(b, at, "fmt ")) {
            if (size < 16 || body + 16 > b.size()) return refuse("short format chunk");
            format = Get16(b, body);
            channels = Get16(b, body + 2);
            rate = Get32(b, body + 4);
            bits = Get16(b, body + 14);
            // The extensible header names the real format in the first two bytes of its GUID.
            if (format == 0xFFFE) {
                // Only two bytes at offset 24 are read, so 26 bytes of the body must be present
                // although the chunk has to declare 40.
                if (size < 40 || body + 26 > b.size()) return refuse("short extensible format chunk");
                format = Get16(b, body + 24);
            }
            haveFmt = true;
        } else if (Tag(b, at, "data")) {
            if (!haveFmt) return refuse("data before format");
            // A recording still being written may carry a zero or oversized length: take what is there.
            size_t avail = b.size() - body;
            size_t n = (size == 0 || size > avail) ? avail : size;
            std::vector<float> samples;
            if (format == 1 && bits == 16) {
                // The division drops an odd last byte: 7 bytes give 3 samples.
                samples.resize(n / 2);
                for (size_t i = 0; i < samples.size(); ++i)
                    samples[i] = static_cast<float>(static_cast<int16_t>(Get16(b, body + 2 * i))) / 32767.0f;
            } else if (format == 3 && bits == 32) {
                samples.resize(n / 4);
                for (size_t i = 0; i < samples.size(); ++i) {
                    uint32_t u = Get32(b, body + 4 * i);
                    float f;
                    std::memcpy(&f, &u, 4);
                    samples[i] = std::isfinite(f) ? f : 0.0f;
                }
            } else {
                return refuse("only 16-bit PCM and 32-bit float are read");
            }
            // Has to come before the modulo below, which would divide by zero for a header that
            // claims no channels.
            if (channels != 1 && channels != 2) return refuse("only mono and stereo are read");
            // Cuts an incomplete last frame: 7 stereo samples become 6.
            samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
            return AudioClip::FromFloat(name, samples, channels, static_cast<int>(rate));
        }
        // An odd-sized chunk is followed by a pad byte that its size does not count: a size of 5
        // moves on by 6.
        at = body + size + (size & 1u);
    }
    return refuse("no data chunk");
}

}  // namespace rov
