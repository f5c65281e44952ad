// The floating-point <charconv> pieces the web toolchain's library lacks; see compat/charconv.
#include <charconv>

#if defined(ROVANTA_COMPAT_FLOAT_CHARCONV)
#include <fmt/format.h>

#include <cmath>
#include <string>

namespace rov_compat {
namespace {

// {fmt}'s shortest round-trip digits (Dragonbox: the same digits the full library's to_chars
// picks): value = digits * 10^exp10, no trailing zeros.
template <class T>
std::string ShortestDigits(T v, int* exp10) {
    auto dec = fmt::detail::dragonbox::to_decimal(v);
    std::string digits = std::to_string(dec.significand);
    int e = dec.exponent;
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++e;
    }
    *exp10 = e;
    return digits;
}

template <class T>
std::to_chars_result Format(char* first, char* last, T value) {
    std::string text;
    bool negative = std::signbit(value);
    T a = std::fabs(value);
    if (std::isnan(value)) {
        text = "nan";
    } else if (std::isinf(value)) {
        text = "inf";
    } else if (a == 0) {
        text = "0";
    } else {
        int e = 0;
        std::string ds = ShortestDigits(a, &e);
        int n = static_cast<int>(ds.size());
        int k = n + e;  // digits before the decimal point
        std::string fixed;
        if (e >= 0) {
            // A whole number: every fixed text of it is as long, and the exact one is the closest,
            // so the digits are the value's own (123456792, not 123456790) when fixed wins below.
            // Only lengths up to the scientific text's matter, well inside 128 bits.
            if (k <= 30) {
                unsigned __int128 whole = static_cast<unsigned __int128>(a);
                char tmp[48];
                int m = 0;
                while (whole > 0) {
                    tmp[m++] = static_cast<char>('0' + static_cast<int>(whole % 10));
                    whole /= 10;
                }
                while (m > 0) fixed.push_back(tmp[--m]);
            } else {
                fixed = ds + std::string(static_cast<size_t>(e), '0');
            }
        } else if (k > 0) {
            fixed = ds.substr(0, static_cast<size_t>(k)) + "." + ds.substr(static_cast<size_t>(k));
        } else {
            fixed = "0." + std::string(static_cast<size_t>(-k), '0') + ds;
        }
        std::string sci = ds.substr(0, 1);
        if (n > 1) sci += "." + ds.substr(1);
        int x = k - 1;
        sci += x < 0 ? "e-" : "e+";
        std::string xs = std::to_string(x < 0 ? -x : x);
        if (xs.size() < 2) xs = "0" + xs;
        sci += xs;
        text = sci.size() < fixed.size() ? sci : fixed;
    }
    size_t need = text.size() + (negative ? 1 : 0);
    if (static_cast<size_t>(last - first) < need) return {last, std::errc::value_too_large};
    if (negative) *first++ = '-';
    for (char c : text) *first++ = c;
    return {first, std::errc{}};
}

}  // namespace

std::to_chars_result ToChars(char* first, char* last, float value) {
    return Format(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, double value) {
    return Format(first, last, value);
}

template <class T>
std::from_chars_result ParseFloat(const char* first, const char* last, T& value, std::chars_format fmt) {
    // The subject: an optional '-', then digits, a point, an exponent, or inf/nan. No leading
    // blanks or '+', and no hex unless asked for.
    const char* p = first;
    if (p < last && *p == '-') ++p;
    if (p >= last || *p == '+' || *p == ' ' || *p == '\t' || *p == '\n')
        return {first, std::errc::invalid_argument};
    if (fmt != std::chars_format::hex && last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        // "0x1p3" reads as 0 followed by text, as the full library does.
        T zero = 0;
        value = *first == '-' ? -zero : zero;
        return {p + 1, std::errc{}};
    }
    std::string buf(first, last);
    if (fmt == std::chars_format::hex && !(last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')))
        buf.insert(static_cast<size_t>(p - first), "0x");
    errno = 0;
    char* end = nullptr;
    T v;
    if constexpr (sizeof(T) == sizeof(float))
        v = std::strtof(buf.c_str(), &end);
    else
        v = std::strtod(buf.c_str(), &end);
    if (end == buf.c_str()) return {first, std::errc::invalid_argument};
    size_t used = static_cast<size_t>(end - buf.c_str());
    if (fmt == std::chars_format::hex && !(last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')))
        used -= 2;
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return {first + used, std::errc::result_out_of_range};
    value = v;
    return {first + used, std::errc{}};
}
template std::from_chars_result ParseFloat<float>(const char*, const char*, float&, std::chars_format);
template std::from_chars_result ParseFloat<double>(const char*, const char*, double&, std::chars_format);

}  // namespace rov_compat
#endif
