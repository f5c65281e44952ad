// Float text for the browser edition: its library lacks floating-point to_chars/from_chars and the
// web build adds them (src/platform/web/compat). The record digests hash this text, and a cloud save
// written in a browser is checked on a phone or a desktop, so the text must be byte for byte the
// native library's. This program prints a hash over the text of millions of values (every power of
// two, random bit patterns, whole numbers past 2^24, doubles) and checks each reads back exactly;
// charconv_check.sh builds it natively and with emscripten and compares the two outputs.
// (A .cc file: the test folders' *.cpp files are GoogleTest suites.)
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
int main() {
    std::mt19937 rng(7);
    unsigned long long h = 1469598103934665603ull;
    auto mix = [&](const char* b, const char* e) {
        for (; b < e; ++b) {
            h ^= (unsigned char)*b;
            h *= 1099511628211ull;
        }
        h ^= 10;
        h *= 1099511628211ull;
    };
    char buf[64];
    int n = 0;
    auto one = [&](float f) {
        auto r = std::to_chars(buf, buf + sizeof buf, f);
        mix(buf, r.ptr);
        float back = 0;
        auto p = std::from_chars(buf, r.ptr, back);
        if (p.ec != std::errc() || back != f) {
            std::printf("roundtrip fail %s\n", std::string(buf, r.ptr).c_str());
        }
        if (n++ < 12) std::printf("%s\n", std::string(buf, r.ptr).c_str());
    };
    const float fixed[] = {
        1.0f,   0.1f, 100.0f,  1e10f,       1e-5f, 123456789.0f, 3.4028235e38f, 1.17549435e-38f,
        1e-45f, 0.5f, 1024.0f, 16777216.0f, 1e21f, 0.0001f,      0.001f,        12345.678f};
    for (float f : fixed) {
        one(f);
        one(-f);
    }
    for (int e = -149; e < 128; ++e) {
        one(std::ldexp(1.0f, e));
    }
    for (int i = 0; i < 2000000; ++i) {
        uint32_t u = rng();
        float f;
        std::memcpy(&f, &u, 4);
        if (f != f || f - f != 0) continue;
        one(f);
    }
    for (int i = 0; i < 200000; ++i) {
        float f = std::uniform_real_distribution<float>(-5000, 5000)(rng);
        one(f);
        one(std::round(f * 100) / 100);
    }
    for (int i = 0; i < 1000000; ++i) {
        uint64_t u = (uint64_t(rng()) << 32) | rng();
        double d;
        std::memcpy(&d, &u, 8);
        if (d != d || d - d != 0) continue;
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        mix(buf, r.ptr);
        double back = 0;
        std::from_chars(buf, r.ptr, back);
        if (back != d) std::printf("double roundtrip fail\n");
    }
    for (int e = -1074; e < 1024; ++e) {
        double d = std::ldexp(1.0, e);
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        mix(buf, r.ptr);
    }
    for (double d : {1e22, 1e21, 123456789012345678.0, 9007199254740993.0, 0.3, 1e-7, 5e-324}) {
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        mix(buf, r.ptr);
    }
    std::printf("hash %llx count %d\n", h, n);
}
