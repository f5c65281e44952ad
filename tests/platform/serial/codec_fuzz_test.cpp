// Randomized damage to valid records: every truncation and many bit flips, bytes and splices. The
// decoder must never crash, hang or throw, and whatever it accepts must survive a second trip.
#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "platform/serial/record_codec.h"
#include "sample_record.h"

using namespace rov::serial;

namespace {
int gAccepted = 0;

void Check(const Bytes& bytes) {
    DecodeResult r;
    auto decoded = DecodeRecord<Sample>(bytes, &r);
    if (!decoded) {
        ASSERT_NE(r.status, DecodeStatus::Ok);
        return;
    }
    ++gAccepted;
    auto again = DecodeRecord<Sample>(EncodeRecord(*decoded));
    ASSERT_TRUE(again);
    // NaN never gets in (non-finite floats are refused), so equality is exact.
    ASSERT_EQ(*again, *decoded);
}
}  // namespace

TEST(RecordCodecFuzz, DamagedRecordsNeverCrash) {
    Sample empty;
    Sample full = FilledSample();
    full.flags.assign(64, true);
    full.values.assign(64, 1.5f);
    const std::vector<Bytes> seeds = {EncodeRecord(empty), EncodeRecord(FilledSample()), EncodeRecord(full)};

    rov::Pcg32 rng(20240611);
    int inputs = 0;
    for (const Bytes& seed : seeds) {
        for (size_t n = 0; n < seed.size(); ++n) {
            Check(Bytes(seed.begin(), seed.begin() + static_cast<long>(n)));
            ++inputs;
        }
        for (int round = 0; round < 4000; ++round) {
            Bytes b = seed;
            const int edits = 1 + rng.Range(0, 4);
            for (int e = 0; e < edits; ++e) {
                auto at = static_cast<size_t>(rng.Range(0, static_cast<int>(b.size())));
                switch (rng.Range(0, 4)) {
                    case 0:
                        b[at] ^= static_cast<uint8_t>(1u << rng.Range(0, 8));
                        break;
                    case 1:
                        b[at] = static_cast<uint8_t>(rng.Range(0, 256));
                        break;
                    case 2:
                        b.erase(b.begin() + static_cast<long>(at));
                        break;
                    default:
                        b.insert(b.begin() + static_cast<long>(at), static_cast<uint8_t>(rng.Range(0, 256)));
                        break;
                }
                if (b.empty()) break;
            }
            Check(b);
            ++inputs;
            if (HasFatalFailure()) return;
        }
    }
    RecordProperty("inputs", inputs);
    RecordProperty("accepted", gAccepted);
    // Some single-bit flips land in a value and still decode: the round-trip check above ran.
    EXPECT_GT(gAccepted, 0);
    std::printf("codec fuzz: %d inputs, %d accepted\n", inputs, gAccepted);
}
