// The floating-point <charconv> pieces the web toolchain's library lacks; see compat/charconv.
#include <charconv>

#if defined(ROVANTA_COMPAT_FLOAT_CHARCONV)
#include <fmt/format.h>

#include <cmath>
#include <string>

namespace rov_compat {
namespace {
template <class T, class U>
void Digits(T v, char* digits, int* count, int* exp10) {
    // {fmt}'s shortest round-trip digits (the same digits the full library's to_chars picks).
    auto dec = fmt::detail::dragonbox::to_decimal(std::fabs(v));
    U sig = dec.significand;
    char tmp[32];
    int n = 0;
    while (sig > 0) {
        tmp[n++] = static_cast<char>('0' + sig % 10);
        sig /= 10;
    }
    int e = dec.exponent;
    // strip trailing zeros (kept in the exponent)
    int start = 0;
    while (start < n - 1 && tmp[start] == '0') {
        ++start;
        ++e;
    }
    int k = 0;
    for (int i = n - 1; i >= start; --i) digits[k++] = tmp[i];
    *count = k;
    *exp10 = e;
}
}  // namespace

void ShortestDigits(float v, char* digits, int* count, int* exp10) {
    Digits<float, uint32_t>(v, digits, count, exp10);
}
void ShortestDigits(double v, char* digits, int* count, int* exp10) {
    Digits<double, uint64_t>(v, digits, count, exp10);
}

std::to_chars_result FormatShortest(char* first, char* last, bool negative, const char* d, int n, int e) {
    std::string fixed, sci;
    int k = n + e;  // digits before the decimal point
    std::string ds(d, static_cast<size_t>(n));
    if (e >= 0) {
        fixed = ds + std::string(static_cast<size_t>(e), '0');
    } else if (k > 0) {
        fixed = ds.substr(0, static_cast<size_t>(k)) + "." + ds.substr(static_cast<size_t>(k));
    } else {
        fixed = "0." + std::string(static_cast<size_t>(-k), '0') + ds;
    }
    sci = ds.substr(0, 1);
    if (n > 1) sci += "." + ds.substr(1);
    int x = k - 1;
    sci += x < 0 ? "e-" : "e+";
    std::string xs = std::to_string(x < 0 ? -x : x);
    if (xs.size() < 2) xs = "0" + xs;
    sci += xs;
    const std::string& best = sci.size() < fixed.size() ? sci : fixed;
    size_t need = best.size() + (negative ? 1 : 0);
    if (static_cast<size_t>(last - first) < need) return {last, std::errc::value_too_large};
    if (negative) *first++ = '-';
    for (char c : best) *first++ = c;
    return {first, std::errc{}};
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
