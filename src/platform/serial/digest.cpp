/*
 * Produces the digest and the number texts that feed it. The texts must stay identical character
 * for character, because one changed character gives a different hash.
 */
#include "platform/serial/digest.h"

#include <openssl/evp.h>

#include <charconv>
#include <cmath>
#include <memory>

namespace rov::serial {

std::string Sha256Hex(std::string_view text) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), text.data(), text.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) {
        // Only an allocation failure inside libcrypto gets here; an empty digest never matches a key.
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        // High nibble first: byte 0xa7 becomes "a7".
        out.push_back(kHex[md[i] >> 4]);
        out.push_back(kHex[md[i] & 0x0f]);
    }
    return out;
}

std::string FloatText(float value) {
    // Non-finite values are spelled out here because to_chars would write "nan" and "inf".
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0f) return std::signbit(value) ? "-0" : "0";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars adds no terminating zero, so the end comes from res.ptr.
    return std::string(buf, res.ptr);
}

}  // namespace rov::serial
