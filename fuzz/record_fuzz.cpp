// libFuzzer target for the record codec: any byte stream is decoded as each of the four save
// records. Nothing may crash, leak or read out of bounds, and whatever decodes must encode to a
// stream that decodes to the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_setup.h"
#include "platform/serial/record_codec.h"
#include "profile/records.h"

namespace {
template <typename R>
void Try(const rov::serial::Bytes& data) {
    auto first = rov::serial::DecodeRecord<R>(data);
    if (!first) return;
    auto bytes = rov::serial::EncodeRecord(*first);
    auto second = rov::serial::DecodeRecord<R>(bytes);
    if (!second || rov::serial::EncodeRecord(*second) != bytes) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rov::fuzz::SetUpOnce();
    rov::serial::Bytes bytes(data, data + size);
    Try<rov::NewPlayerData>(bytes);
    Try<rov::VehicleData>(bytes);
    Try<rov::CharacterData>(bytes);
    Try<rov::LevelData>(bytes);
    return 0;
}
