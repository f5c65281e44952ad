/*
 * Pins down the exact text of SHA-256 digests, floats and booleans, where a single changed
 * character would be a different result.
 */
#include <gtest/gtest.h>

#include "platform/serial/digest.h"

using namespace rov::serial;

TEST(Digest, Sha256MatchesPublishedVectors) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes plus at least 9 bytes of padding exceed one 64-byte block, so this input
    // exercises the step to a second block.
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Digest, FloatTextIsShortestRoundTrip) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {5.0f, "5"},
        {5.5f, "5.5"},
        {0.0f, "0"},
        {0.1f, "0.1"},
        {-3.25f, "-3.25"},
        {100.0f, "100"},
        {1.0f / 3.0f, "0.33333334"},
        {16777216.0f, "16777216"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatText(c.value), c.text) << c.text;
        // Short text must not lose precision: a third needs all eight digits to read back as the
        // same float.
        EXPECT_EQ(std::stof(FloatText(c.value)), c.value) << c.text;
    }
    EXPECT_EQ(BoolText(true), "True");
    EXPECT_EQ(BoolText(false), "False");
}
