/*
 * Checks the record codec from both sides: what it writes, and what it refuses to read. Many tests
 * decode a valid record into a JSON tree, change one thing, encode it again and look at the
 * status. Damage that a JSON tree cannot express is built directly as bytes. The remaining tests
 * cover older versions and adjustable limits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/serial/record_codec.h"
#include "sample_record.h"

using namespace rov::serial;
using ojson = nlohmann::ordered_json;

namespace {
// Uses ordered_json because field order is part of the format; the plain json type would sort the
// keys by name. Each call returns a fresh tree that the caller may change freely.
ojson SampleDom() {
    return ojson::from_cbor(EncodeRecord(FilledSample()));
}
Bytes ToBytes(const ojson& j) {
    return ojson::to_cbor(j);
}
}  // namespace

TEST(RecordCodec, RoundTripKeepsEveryFieldNameOrderAndType) {
    Sample in = FilledSample();
    Bytes bytes = EncodeRecord(in);
    ojson dom = ojson::from_cbor(bytes);
    EXPECT_EQ(dom["class"], "Sample");
    EXPECT_EQ(dom["version"], 2);
    std::vector<std::string> names;
    // Collects the keys in the order they stand in the stream, so the comparison below fails on a
    // renamed, missing or moved field.
    for (auto it = dom["fields"].begin(); it != dom["fields"].end(); ++it) names.push_back(it.key());
    EXPECT_EQ(names, (std::vector<std::string>{"flag", "small", "mid", "big", "ratio", "name", "flags",
                                               "values", "added"}));
    // Floats stay floats even when whole.
    EXPECT_TRUE(dom["fields"]["values"][1].is_number_float());

    Sample out;
    ASSERT_TRUE(DecodeRecord(bytes, out).ok());
    EXPECT_EQ(out, in);

    // An unset optional and an empty array must come back as such, not as an empty string or a
    // missing field.
    Sample unset = in;
    unset.name.reset();
    unset.flags.clear();
    auto back = DecodeRecord<Sample>(EncodeRecord(unset));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->name.has_value());  // null, not ""
    EXPECT_EQ(*back, unset);
}

TEST(RecordCodec, OlderVersionTakesDefaultsForFieldsAddedSince) {
    ojson dom = SampleDom();
    dom["version"] = 1;
    dom["fields"].erase("added");
    auto back = DecodeRecord<Sample>(ToBytes(dom));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->added, 42);
    EXPECT_EQ(back->small, 65535);

    // A version-1 stream cannot carry a field that only exists since version 2.
    dom = SampleDom();
    // The field "added" is still present here, so the version and the field list contradict each
    // other and the record is refused, rather than the field being ignored.
    dom["version"] = 1;
    DecodeResult r;
    EXPECT_FALSE(DecodeRecord<Sample>(ToBytes(dom), &r));
    EXPECT_EQ(r.status, DecodeStatus::Undecodable);
}

TEST(RecordCodec, RefusesEveryMalformedRecord) {
    struct Case {
        const char* what;
        std::function<void(ojson&)> change;
        // The status tells how far the record was recognised: NoObject when the root is no object
        // or has no class, OtherClass when the class name differs, Undecodable when the class fits
        // but something else is wrong.
        DecodeStatus expected;
    };
    auto F = [](ojson& d) -> ojson& { return d["fields"]; };
    const Case cases[] = {
        {"16-bit above 65535",
         [&](ojson& d) {
             F(d)["small"] = 65536;
         },
         DecodeStatus::Undecodable},
        {"negative unsigned",
         [&](ojson& d) {
             F(d)["small"] = -1;
         },
         DecodeStatus::Undecodable},
        {"32-bit overflow",
         [&](ojson& d) {
             // This is 2^31, one more than a signed 32-bit integer can hold.
             F(d)["mid"] = 2147483648LL;
         },
         DecodeStatus::Undecodable},
        {"64-bit overflow",
         [&](ojson& d) {
             // This is 2^64 - 1. It fits an unsigned 64-bit integer but not a signed one, where a
             // plain cast would turn it into -1.
             F(d)["big"] = 18446744073709551615ULL;
         },
         DecodeStatus::Undecodable},
        {"integer as bool",
         [&](ojson& d) {
             F(d)["flag"] = 1;
         },
         DecodeStatus::Undecodable},
        {"float as integer",
         [&](ojson& d) {
             // The tree stores 5 as an integer, and the decoder does not convert between number
             // types even where the value would fit.
             F(d)["ratio"] = 5;
         },
         DecodeStatus::Undecodable},
        {"float beyond range",
         [&](ojson& d) {
             // A finite double, but far above the largest float, about 3.4e38; narrowing it would
             // give infinity.
             F(d)["ratio"] = 1e300;
         },
         DecodeStatus::Undecodable},
        {"string as number",
         [&](ojson& d) {
             F(d)["name"] = 7;
         },
         DecodeStatus::Undecodable},
        {"over-long string",
         [&](ojson& d) {
             F(d)["name"] = std::string(257, 'x');
         },
         DecodeStatus::Undecodable},
        {"over-long array",
         [&](ojson& d) {
             F(d)["flags"] = std::vector<bool>(65, true);
         },
         DecodeStatus::Undecodable},
        {"mixed array",
         [&](ojson& d) {
             // The first element is valid, so this fails only if the elements after it are checked
             // too.
             F(d)["flags"] = ojson::array({true, 1});
         },
         DecodeStatus::Undecodable},
        {"array as string",
         [&](ojson& d) {
             F(d)["values"] = "x";
         },
         DecodeStatus::Undecodable},
        {"missing field", [&](ojson& d) { F(d).erase("mid"); }, DecodeStatus::Undecodable},
        {"unknown field",
         [&](ojson& d) {
             F(d)["extra"] = 1;
         },
         DecodeStatus::Undecodable},
        {"fields out of order",
         [&](ojson& d) {
             // Rebuilds the object with "small" in front of "flag". Keys and values stay the same,
             // so the order is the one thing left to refuse.
             ojson f = ojson::object();
             f["small"] = F(d)["small"];
             for (auto it = F(d).begin(); it != F(d).end(); ++it)
                 if (it.key() != "small") f[it.key()] = it.value();
             F(d) = f;
         },
         DecodeStatus::Undecodable},
        {"newer version", [](ojson& d) { d["version"] = 3; }, DecodeStatus::Undecodable},
        {"version 0", [](ojson& d) { d["version"] = 0; }, DecodeStatus::Undecodable},
        {"version as text", [](ojson& d) { d["version"] = "2"; }, DecodeStatus::Undecodable},
        {"fields not an object", [](ojson& d) { d["fields"] = ojson::array(); }, DecodeStatus::Undecodable},
        {"extra envelope key", [](ojson& d) { d["more"] = true; }, DecodeStatus::Undecodable},
        {"another class", [](ojson& d) { d["class"] = "Other"; }, DecodeStatus::OtherClass},
        {"no class", [](ojson& d) { d.erase("class"); }, DecodeStatus::NoObject},
        {"not an object",
         [](ojson& d) {
             d = ojson::array({1, 2});
         },
         DecodeStatus::NoObject},
        {"a bare number", [](ojson& d) { d = 12; }, DecodeStatus::NoObject},
    };
    for (const Case& c : cases) {
        ojson dom = SampleDom();
        c.change(dom);
        // Decoding into an existing object must be all or nothing. The marker 99 shows whether a
        // refused record wrote its fields before the error was found.
        Sample out = FilledSample();
        out.mid = 99;
        DecodeResult r = DecodeRecord(ToBytes(dom), out);
        EXPECT_EQ(r.status, c.expected) << c.what << ": " << r.reason;
        EXPECT_FALSE(r.reason.empty()) << c.what;
        EXPECT_EQ(out.mid, 99) << c.what << " touched the output";
    }
}

TEST(RecordCodec, RefusesHostileByteStreams) {
    Bytes good = EncodeRecord(FilledSample());

    Bytes duplicated = [] {
        // Two fields that differ in one letter, then made equal in the bytes.
        ojson d = SampleDom();
        // A JSON tree cannot hold the same key twice, so the duplicate is made in the bytes. "mjd"
        // and "mid" have the same length, which keeps the length prefix in front of the key
        // correct.
        d["fields"]["mjd"] = 5;
        Bytes b = ToBytes(d);
        std::string s(b.begin(), b.end());
        s.replace(s.find("mjd"), 3, "mid");
        return Bytes(s.begin(), s.end());
    }();
    // At 60001 bytes this stays below 64 KiB, so the size limit does not catch it first; a decoder
    // that recursed without a depth limit could run out of stack.
    Bytes deep(60000, 0x81);  // arrays nested 60000 deep
    deep.push_back(0x01);
    // Twelve bytes that announce an array of nearly 2^64 elements. Reserving memory from the
    // announced length would fail, so the length cannot be believed before the elements are there.
    Bytes hugeArray = {0xa1, 0x61, 'a', 0x9b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe};
    Bytes endless = {0x9f};  // indefinite array longer than any field may be
    // No length is announced here, so the array limit has to be applied while elements arrive.
    endless.insert(endless.end(), 5000, 0xf5);
    endless.push_back(0xff);
    Bytes trailing = good;
    // The record itself is complete; it is refused because the decoder must use up the whole
    // input.
    trailing.push_back(0x00);
    Bytes tagged = {0xc1, 0x1a, 0, 0, 0, 1};
    Bytes oversized = good;
    // One byte more than 64 KiB.
    oversized.resize(64 * 1024 + 1, 0);

    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The short inputs stop too early: 0xa3 promises three key-value pairs that do not follow, and
    // the "h" of "hello" reads as a string of 8 bytes with just 4 behind it.
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {0xa3}},
        {"duplicate field", duplicated},
        {"deep nesting", deep},
        {"absurd array length", hugeArray},
        {"endless array", endless},
        {"trailing bytes", trailing},
        {"tagged value", tagged},
        {"over 64 KiB", oversized},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
    };
    for (const Case& c : cases) {
        DecodeResult r;
        EXPECT_FALSE(DecodeRecord<Sample>(c.bytes, &r)) << c.what;
        // Bytes that cannot be parsed give Undecodable, unlike the well-formed values of the wrong
        // shape in the test above, which give NoObject.
        EXPECT_EQ(r.status, DecodeStatus::Undecodable) << c.what << ": " << StatusName(r.status);
    }
}

TEST(RecordCodec, LimitsAreConfigurable) {
    Sample s = FilledSample();
    CodecLimits tight;
    tight.maxArray = 2;
    EXPECT_FALSE(DecodeRecord<Sample>(EncodeRecord(s), nullptr, tight));
    // Refused at 2 and accepted at 3, so the sample's longest array has three elements and the
    // limit itself is still allowed.
    tight.maxArray = 3;
    EXPECT_TRUE(DecodeRecord<Sample>(EncodeRecord(s), nullptr, tight));
    // maxArray stays at 3, which has just passed, so the refusal below comes from the byte limit
    // alone.
    tight.maxBytes = 16;
    EXPECT_FALSE(DecodeRecord<Sample>(EncodeRecord(s), nullptr, tight));
}
