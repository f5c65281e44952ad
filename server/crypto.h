#pragma once
// Random identifiers and digests. Secrets, auth codes and tokens are 256-bit random values, so a
// plain SHA-256 of them is what the database keeps.
#include <cstddef>
#include <string>
#include <string_view>

namespace rov::cloud {

// `bytes` random bytes from the system's generator, as lower-case hex. Throws if none are available.
std::string RandomHex(std::size_t bytes);
// `length` random characters of [A-Za-z0-9], uniformly chosen.
std::string RandomAlnum(std::size_t length);
std::string Sha256Hex(std::string_view data);
bool ConstantTimeEquals(std::string_view a, std::string_view b);
// 64 lower-case hex characters: the shape of every secret, code and token we hand out.
bool IsTokenShaped(std::string_view s);

}  // namespace rov::cloud
