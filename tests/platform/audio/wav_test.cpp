/*
 * Tests the WAV reader and writer in memory and through a file. Clips made by the synth are
 * encoded and decoded again, a hand-built float recording covers a layout that the tests do not
 * get from the writer, and damaged copies of a good file check that each refusal gives null and
 * one log line. The byte offsets used rely on the writer's plain 44-byte header.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/core.h"

using namespace rov;

namespace {

TEST(Wav, RoundTripThroughAFile) {
    auto clip = synth::ToClip(synth::Tone(synth::Wave::Saw, 330.0f, 0.3f, 0.5f, 22050), "saw");
    // The process id keeps test runs going on side by side from overwriting each other's file.
    std::string path = "/tmp/rov_wav_test_" + std::to_string(getpid()) + ".wav";
    std::string err;
    ASSERT_TRUE(SaveWav(path, *clip, &err)) << err;
    auto bytes = files::Read(path);
    ASSERT_TRUE(bytes);
    // 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header make 44, then two
    // bytes a sample.
    EXPECT_EQ(bytes->size(), 44 + clip->data().size() * 2);
    auto back = DecodeWav(*bytes, "back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frequency(), 22050);
    EXPECT_EQ(back->channels(), 1);
    EXPECT_EQ(back->data(), clip->data());
    files::Remove(path);
}

// The mixer's recorder writes 32-bit float stereo with the extensible header, and may leave the
// data length at 0 until it closes.
files::Bytes FloatRecording(const std::vector<float>& interleaved, bool lengthUnset) {
    files::Bytes b;
    // resize + memcpy rather than insert: at -O3 GCC 12 inlines vector<uint8_t>::insert of a few
    // bytes into a memmove it wrongly flags under -Wstringop-overflow (GCC bug 107852).
    auto put = [&b](const void* p, size_t n) {
        size_t at = b.size();
        b.resize(at + n);
        std::memcpy(b.data() + at, p, n);
    };
    // Numbers go in as they lie in memory, which matches WAV only on a little-endian machine.
    auto u32 = [&put](uint32_t v) { put(&v, 4); };
    auto u16 = [&put](uint16_t v) { put(&v, 2); };
    uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 4);
    put("RIFF", 4);
    // Everything after this field: 4 for WAVE, 8 + 40 for the format chunk and 8 for the data
    // chunk's header make 60, plus the samples.
    u32(60 + dataBytes);
    put("WAVE", 4);
    put("fmt ", 4);
    u32(40);
    u16(0xFFFE);
    u16(2);
    u32(48000);
    u32(48000 * 8);
    u16(8);
    u16(32);
    // Size of the extension: 2 bytes of valid bits, 4 of channel mask and 16 of GUID.
    u16(22);
    u16(32);
    u32(3);
    u16(3);  // the sub-format GUID starts with the format tag: float
    const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    put(rest, sizeof rest);
    put("data", 4);
    // The samples follow even when the length says 0, so the reader has to take the rest of the
    // file as data.
    u32(lengthUnset ? 0 : dataBytes);
    put(interleaved.data(), dataBytes);
    return b;
}

TEST(Wav, ReadsFloatRecordings) {
    std::vector<float> samples = {0.5f, -0.5f, 1.0f, -1.0f, 0.25f, 0.0f};
    for (bool unset : {false, true}) {
        auto clip = DecodeWav(FloatRecording(samples, unset), "rec");
        ASSERT_NE(clip, nullptr) << unset;
        EXPECT_EQ(clip->channels(), 2);
        EXPECT_EQ(clip->frequency(), 48000);
        EXPECT_EQ(clip->frames(), 3u);
        // Six floats are three left-right frames, so frame 0 channel 1 is the second float and
        // frame 2 channel 0 the fifth. The tolerance covers rounding to 16 bits.
        EXPECT_NEAR(clip->Sample(0, 1), -0.5f, 1e-4);
        EXPECT_NEAR(clip->Sample(2, 0), 0.25f, 1e-4);
    }
}

TEST(Wav, DamagedFilesAreRefusedWithOneLine) {
    auto good = EncodeWav(*synth::ToClip(synth::Tone(synth::Wave::Sine, 100.0f, 0.01f), "t"));
    auto noData = good;
    // In the 44-byte header, byte 36 starts the data chunk's name, byte 34 is the low byte of the
    // bits per sample and byte 22 that of the channel count.
    std::memcpy(&noData[36], "junk", 4);
    auto eightBit = good;
    eightBit[34] = 8;
    auto fiveChannels = good;
    fiveChannels[22] = 5;
    // 28 bytes end 8 bytes into the 16-byte body of the format chunk.
    auto shortFmt = files::Bytes(good.begin(), good.begin() + 28);
    struct Case {
        const char* what;
        files::Bytes bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a RIFF"},
        {"text", files::Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a RIFF"},
        {"no data chunk", noData, "no data"},
        {"8-bit", eightBit, "16-bit PCM"},
        {"five channels", fiveChannels, "mono and stereo"},
        {"cut in the format", shortFmt, "short format"},
    };
    for (const auto& c : cases) {
        LogCapture logs;
        EXPECT_EQ(DecodeWav(c.bytes, c.what), nullptr) << c.what;
        EXPECT_EQ(logs.lines().size(), 1u) << c.what;
        EXPECT_EQ(logs.Count(c.reason), 1) << c.what;
    }
    // A recording cut short mid-sample keeps the whole samples before the cut.
    auto cut = files::Bytes(good.begin(), good.end() - 1);
    auto clip = DecodeWav(cut, "cut");
    ASSERT_NE(clip, nullptr);
    // With 441 samples, 882 data bytes become 881, which hold 440 whole samples.
    EXPECT_EQ(clip->frames(), (good.size() - 44) / 2 - 1);
}

}  // namespace
