// Writes one valid stream of each save record into the seed folder given as the argument.
#include <cstdio>
#include <string>

#include "platform/core/files.h"
#include "platform/serial/record_codec.h"
#include "profile/records.h"

// Returns 2 without a folder argument, 0 when all four seeds are written and 1 when a write fails.
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = argv[1];
    // Lists and strings get content here, so the seed stream carries elements for the fuzzer to
    // mutate and not just empty fields.
    rov::NewPlayerData p;
    p.coins = 1000;
    p.vehicle = std::vector<bool>(8, true);
    p.character = std::vector<bool>(5, false);
    p.level = std::vector<bool>(5, true);
    p.key = std::string(64, 'a');
    p.id = "account";
    rov::CharacterData c;
    c.kmMap = std::vector<float>{1.5f, 2, 3, 4, 5};
    // The && chain stops at the first failed write, so the seeds after it are not written.
    bool ok = rov::files::WriteAtomic(dir + "/profile", rov::serial::EncodeRecord(p)) &&
              rov::files::WriteAtomic(dir + "/vehicle", rov::serial::EncodeRecord(rov::VehicleData())) &&
              rov::files::WriteAtomic(dir + "/character", rov::serial::EncodeRecord(c)) &&
              rov::files::WriteAtomic(dir + "/level", rov::serial::EncodeRecord(rov::LevelData()));
    return ok ? 0 : 1;
}
