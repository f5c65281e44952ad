/*
 * Makes random identifiers and SHA-256 digests with OpenSSL and compares or checks the resulting
 * text. Both random functions draw through FillRandom, which throws on failure, so no identifier
 * is built from unfilled bytes.
 */
#include "crypto.h"

#include <array>
#include <stdexcept>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace rov::cloud {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void FillRandom(unsigned char* out, std::size_t n) {
    if (RAND_bytes(out, static_cast<int>(n)) != 1) throw std::runtime_error("no random bytes available");
}

}  // namespace

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    FillRandom(buf.data(), buf.size());
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char c : buf) {
        // High four bits first: 0x3f becomes "3f".
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    return out;
}

std::string RandomAlnum(std::size_t length) {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    out.reserve(length);
    std::array<unsigned char, 64> buf{};
    while (out.size() < length) {
        FillRandom(buf.data(), buf.size());
        // Byte 247 gives index 61, the character '9', while 250 is skipped. On average 62 of the
        // 64 bytes are usable, and the outer loop draws again until the length is reached.
        for (unsigned char c : buf) {
            // 62 * 4 = 248: rejecting the top 8 values keeps the choice uniform.
            if (c < 248 && out.size() < length) out.push_back(kAlphabet[c % 62]);
        }
    }
    return out;
}

std::string Sha256Hex(std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), md.data(), &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    std::string out;
    out.reserve(len * 2);
    // The buffer fits the largest digest OpenSSL has; `len` is 32 for SHA-256, so the result has
    // 64 characters.
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(kHex[md[i] >> 4]);
        out.push_back(kHex[md[i] & 15]);
    }
    return out;
}

// CRYPTO_memcmp takes a single length, so different sizes return early. For equal sizes the time
// does not depend on where the bytes differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// This is the form RandomHex(32) and Sha256Hex produce; upper-case hex is refused.
bool IsTokenShaped(std::string_view s) {
    if (s.size() != 64) return false;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace rov::cloud
