// The data-file reader every loader uses: one refusal format naming the file and the field, the
// first problem kept, and the edges of each field check.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/data_reader.h"

namespace rov::data {
namespace {

using nlohmann::json;

// Each row parses a small document, runs one check on it and compares the whole message: file
// name, then prefix and field, then the problem. An empty message means that the check must
// accept. To cover a new check, add a row.
TEST(DataReader, EachCheckRefusesInOneFormat) {
    struct Case {
        const char* doc;
        std::function<bool(const Reader&, const json&)> read;
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {R"({"a": 2})",
         [](const Reader& r, const json& j) {
             float v;
             return r.Number(j, "a", "", v);
         },
         ""},
        {R"({})",
         [](const Reader& r, const json& j) {
             float v;
             // The prefix goes straight in front of the field name, so the caller supplies the
             // dot.
             return r.Number(j, "a", "s.", v);
         },
         "f.json: s.a: missing"},
        {R"({})",
         [](const Reader& r, const json& j) {
             float v = 7;
             // A missing optional field counts as success and leaves the caller's default of 7 in
             // place.
             return r.Number(j, "a", "", v, Need::Optional) && v == 7;
         },
         ""},
        {R"({"a": "2"})",
         [](const Reader& r, const json& j) {
             float v;
             return r.Number(j, "a", "", v);
         },
         "f.json: a: must be a number"},
        {R"({"a": 2e7})",
         [](const Reader& r, const json& j) {
             float v;
             // A limit applies even when the caller gives no range, and 2e7 lies beyond it.
             return r.Number(j, "a", "", v);
         },
         "f.json: a: out of range"},
        {R"({"a": 0.5})",
         [](const Reader& r, const json& j) {
             float v;
             return r.Number(j, "a", "", v, Range{1, 3});
         },
         "f.json: a: must be between 1 and 3"},
        {R"({"a": 3})",
         [](const Reader& r, const json& j) {
             float v;
             // The upper bound itself is allowed.
             return r.Number(j, "a", "", v, Range{1, 3});
         },
         ""},
        {R"({"n": 1.5})",
         [](const Reader& r, const json& j) {
             int v;
             // A fraction is refused, not cut down to 1.
             return r.Int(j, "n", "", v);
         },
         "f.json: n: must be a whole number"},
        {R"({"n": 18446744073709551615})",
         [](const Reader& r, const json& j) {
             std::int64_t v;
             // This is 2^64 - 1, too big for a signed 64-bit integer. Converted before the range
             // check it would wrap to -1, so the check has to look at the unsigned value.
             return r.Int(j, "n", "", v, IntRange{0, INT64_MAX});
         },
         "f.json: n: must be between 0 and 9223372036854775807"},
        {R"({"n": 9})",
         [](const Reader& r, const json& j) {
             int v;
             return r.Int(j, "n", "", v, IntRange{1, 8});
         },
         "f.json: n: must be between 1 and 8"},
        {R"({"b": 1})",
         [](const Reader& r, const json& j) {
             bool v;
             // The number 1 does not pass for true.
             return r.Bool(j, "b", "", v);
         },
         "f.json: b: must be true or false"},
        {R"({"s": "abcdef"})",
         [](const Reader& r, const json& j) {
             std::string v;
             return r.String(j, "s", "", v, Need::Required, 5);
         },
         "f.json: s: must be at most 5 characters"},
        {R"({"p": [1]})",
         [](const Reader& r, const json& j) {
             float x, y;
             return r.Pair(j, "p", "", x, y, Range{0, 2});
         },
         "f.json: p: must be a list of two numbers"},
        {R"({"a": 1, "typo": 2})",
         [](const Reader& r, const json& j) { return r.OnlyKnownKeys(j, {"a"}, "x."); },
         "f.json: x.typo: unknown field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        std::string error;
        // A reader stays refused after its first problem, so each row needs a fresh one.
        Reader r("f.json", &error);
        auto j = r.ParseObject(c.doc);
        ASSERT_TRUE(j) << error;
        const bool accepted = c.read(r, *j);
        EXPECT_EQ(accepted, std::string(c.error).empty());
        // Also covers the accepted rows: success must leave the message empty.
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(r.ok(), accepted);
    }
}

TEST(DataReader, DocumentRefusalsAndTheFirstProblemKept) {
    std::string error;
    EXPECT_FALSE(Reader("f.json", &error).Parse("{ nope"));
    // Only the start is compared, because the byte position that follows comes from the JSON
    // parser.
    EXPECT_EQ(error.rfind("f.json: (document): not valid JSON at byte ", 0), 0u) << error;
    // The string still holds the message from the reader before. Keeping the first problem applies
    // within one reader, so a new one must overwrite it.
    EXPECT_FALSE(Reader("f.json", &error).ParseObject("[1]"));
    EXPECT_EQ(error, "f.json: (document): not a JSON object");

    // A loader may read on after a refusal: the message stays the first one, later reads refuse
    // without touching their outputs.
    Reader r("f.json", &error);
    auto j = r.ParseObject(R"({"a": "x", "b": 4})");
    ASSERT_TRUE(j);
    float a = 0, b = 0;
    EXPECT_FALSE(r.Number(*j, "a", "", a));
    // The field is a valid number, so the refusal can only come from the earlier failure, and the
    // zero checked below shows that the 4 was not stored.
    EXPECT_FALSE(r.Number(*j, "b", "", b));
    // Fail returns false, so a loader can report a problem and return in one statement.
    EXPECT_FALSE(r.Fail("c", "later"));
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(error, "f.json: a: must be a number");

    // Without a message target the reader still answers.
    Reader quiet("f.json", nullptr);
    EXPECT_FALSE(quiet.Fail("x", "y"));
    // The refused state is kept apart from the message, so it is set even when there is nowhere to
    // write one.
    EXPECT_FALSE(quiet.ok());
}

}  // namespace
}  // namespace rov::data
