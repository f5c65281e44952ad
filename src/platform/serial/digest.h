#pragma once
// SHA-256 as lower-case hex, and the exact texts digests are built from: numbers in plain decimal,
// floats in their shortest round-trip form, booleans as "True"/"False".
#include <cstdint>
#include <string>
#include <string_view>

namespace rov::serial {

// SHA-256 of the bytes of `text`, 64 lower-case hexadecimal characters.
std::string Sha256Hex(std::string_view text);

// Shortest decimal that reads back as the same float: 5 -> "5", 5.5 -> "5.5", 0.1f -> "0.1".
std::string FloatText(float value);
inline std::string BoolText(bool value) {
    return value ? "True" : "False";
}

}  // namespace rov::serial
