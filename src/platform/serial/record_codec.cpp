/*
 * Writes a record as a CBOR envelope of class, version and fields, and reads it back strictly. The
 * encoder appends each field in call order; the decoder's constructor checks size, shape, class,
 * layout and version, and then its call operators take the fields one by one by position and name.
 * Reading therefore has to make its calls in the order used for writing. The first refusal stops
 * further reads, and Finish reports the outcome, so values filled in before a refusal count only
 * if Finish returns Ok.
 */
#include "platform/serial/record_codec.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <set>
#include <type_traits>

namespace rov::serial {

using ojson = nlohmann::ordered_json;

namespace {

constexpr const char* kClassKey = "class";
constexpr const char* kVersionKey = "version";
constexpr const char* kFieldsKey = "fields";
// envelope -> fields -> array: a record never nests deeper.
constexpr std::size_t kMaxDepth = 3;

// A first pass over the raw stream that bounds nesting, container sizes and string lengths and
// refuses duplicate keys, before anything is built. It stops at the first offending header, so a
// hostile stream can neither recurse the parser deep nor make it allocate much.
class ShapeCheck final : public nlohmann::json_sax<ojson> {
  public:
    // One bound serves objects and arrays alike, so it has to be the larger of the two limits.
    // With maxArray 10 and maxFields 50, an array of 20 passes here and is refused later by the
    // vector readers.
    explicit ShapeCheck(const CodecLimits& limits)
        : maxContainer_(std::max(limits.maxArray, limits.maxFields)), maxString_(limits.maxString) {}
    std::string problem;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t& s) override {
        if (s.size() > maxString_) return Fail("string too long");
        return Value();
    }
    bool binary(binary_t&) override { return Fail("binary value"); }
    bool start_object(std::size_t n) override { return Open(true, n); }
    // Fields are counted here, by key, which is why Value leaves objects alone. The count also
    // covers objects whose header declares no length.
    bool key(string_t& k) override {
        if (k.size() > maxString_) return Fail("field name too long");
        Frame& f = stack_.back();
        if (++f.count > maxContainer_) return Fail("too many fields");
        if (!f.keys.insert(k).second) return Fail("duplicate field '" + k + "'");
        return true;
    }
    bool end_object() override {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t n) override { return Open(false, n); }
    bool end_array() override {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception&) override {
        return Fail("malformed at byte " + std::to_string(pos));
    }

  private:
    struct Frame {
        bool object = false;
        std::size_t count = 0;
        std::set<std::string> keys;
    };
    // Keeps the first problem only. Returning false makes the parser stop at once.
    bool Fail(std::string why) {
        if (problem.empty()) problem = std::move(why);
        return false;
    }
    // Counts a value as an element when the innermost open container is an array. Values at the
    // top level or under a key pass uncounted.
    bool Value() {
        if (!stack_.empty() && !stack_.back().object && ++stack_.back().count > maxContainer_)
            return Fail("array too long");
        return true;
    }
    // Value comes first so that a nested container also counts as an element of its parent array.
    // With a limit of 3, the envelope, the fields object and an array may be open together; a
    // fourth opening finds three frames and is refused.
    bool Open(bool object, std::size_t declared) {
        if (!Value()) return false;
        if (stack_.size() >= kMaxDepth) return Fail("nested too deep");
        // A container of indefinite length declares -1; it is bounded by the running count
        // instead.
        if (declared != static_cast<std::size_t>(-1) && declared > maxContainer_)
            return Fail(object ? "too many fields" : "array too long");
        stack_.push_back(Frame{object, 0, {}});
        return true;
    }
    std::size_t maxContainer_, maxString_;
    std::vector<Frame> stack_;
};

}  // namespace

const char* StatusName(DecodeStatus status) {
    switch (status) {
        case DecodeStatus::Ok:
            return "ok";
        case DecodeStatus::NoObject:
            return "no record";
        case DecodeStatus::OtherClass:
            return "another class";
        case DecodeStatus::Undecodable:
            return "undecodable";
    }
    // Reached only for a value outside the enumerators. The switch has no default, so compilers
    // can warn when a new status lacks a name.
    return "?";
}

// ---- encoder ------------------------------------------------------------------------------------

RecordEncoder::RecordEncoder(std::string_view className, int version) {
    // The order of these three assignments is part of the format: ordered_json keeps insertion
    // order and the decoder checks it.
    root_[kClassKey] = std::string(className);
    root_[kVersionKey] = version;
    root_[kFieldsKey] = ojson::object();
}

// Each overload appends its field to the fields object, so call order becomes stored order. The
// unnamed last argument is the version that introduced the field; it matters only to the decoder,
// and accepting it here lets both sides be called with the same arguments.
void RecordEncoder::operator()(std::string_view name, bool value, int) {
    root_[kFieldsKey][std::string(name)] = value;
}
void RecordEncoder::operator()(std::string_view name, std::uint16_t value, int) {
    root_[kFieldsKey][std::string(name)] = value;
}
void RecordEncoder::operator()(std::string_view name, std::int32_t value, int) {
    root_[kFieldsKey][std::string(name)] = value;
}
void RecordEncoder::operator()(std::string_view name, std::int64_t value, int) {
    root_[kFieldsKey][std::string(name)] = value;
}
void RecordEncoder::operator()(std::string_view name, float value, int) {
    // Stored as a float number even when whole, so the decoder can insist on the type.
    root_[kFieldsKey][std::string(name)] = static_cast<double>(value);
}
void RecordEncoder::operator()(std::string_view name, const std::optional<std::string>& value, int) {
    // Null stands for "no string", which keeps it distinct from an empty one.
    root_[kFieldsKey][std::string(name)] = value ? ojson(*value) : ojson(nullptr);
}
void RecordEncoder::operator()(std::string_view name, const std::vector<bool>& value, int) {
    ojson a = ojson::array();
    // Copying into a plain bool turns the packed vector's proxy element into a real boolean.
    for (bool b : value) a.push_back(b);
    root_[kFieldsKey][std::string(name)] = std::move(a);
}
void RecordEncoder::operator()(std::string_view name, const std::vector<float>& value, int) {
    ojson a = ojson::array();
    for (float f : value) a.push_back(static_cast<double>(f));
    root_[kFieldsKey][std::string(name)] = std::move(a);
}

Bytes RecordEncoder::Finish() const {
    return ojson::to_cbor(root_);
}

// ---- decoder ------------------------------------------------------------------------------------

RecordDecoder::RecordDecoder(const Bytes& data, std::string_view className, int currentVersion,
                             const CodecLimits& limits)
    : limits_(limits) {
    // Size is tested before any parsing, so an oversized input costs nothing more.
    if (data.size() > limits.maxBytes) {
        Refuse("larger than " + std::to_string(limits.maxBytes) + " bytes");
        return;
    }
    try {
        ShapeCheck shape(limits);
        if (!ojson::sax_parse(data, &shape, ojson::input_format_t::cbor, true)) {
            Refuse(shape.problem.empty() ? "malformed" : shape.problem);
            return;
        }
        // The second pass builds the tree. With exceptions turned off, a parse failure yields a
        // discarded value, which is tested below.
        root_ = ojson::from_cbor(data, true, false);
    } catch (const std::exception& e) {
        Refuse(std::string("malformed: ") + e.what());
        return;
    }
    if (root_.is_discarded()) {
        Refuse("malformed");
        return;
    }
    // The contains test must precede the lookup, because operator[] on a mutable object would
    // insert a missing key.
    if (!root_.is_object() || !root_.contains(kClassKey) || !root_[kClassKey].is_string()) {
        result_.status = DecodeStatus::NoObject;
        result_.reason = "not a record";
        return;
    }
    result_.className = root_[kClassKey].get<std::string>();
    // Class is compared before layout and version, so a record of another class is reported as
    // such even if those differ too.
    if (result_.className != className) {
        result_.status = DecodeStatus::OtherClass;
        result_.reason = "holds a " + result_.className;
        return;
    }
    auto it = root_.begin();
    // The size test comes first, which keeps both increments of the iterator within the object.
    if (root_.size() != 3 || it.key() != kClassKey || (++it).key() != kVersionKey ||
        (++it).key() != kFieldsKey) {
        Refuse("unexpected record layout");
        return;
    }
    const ojson& ver = root_[kVersionKey];
    // CBOR stores non-negative integers as unsigned, so the version reads back as unsigned
    // although the encoder was given an int.
    if (!ver.is_number_unsigned() || ver.get<std::uint64_t>() < 1) {
        Refuse("bad format version");
        return;
    }
    // Compared in 64 bits before narrowing: a huge stored version is refused here instead of
    // wrapping in the cast to int below.
    if (ver.get<std::uint64_t>() > static_cast<std::uint64_t>(currentVersion)) {
        Refuse("format version " + std::to_string(ver.get<std::uint64_t>()) + " is newer than " +
               std::to_string(currentVersion));
        return;
    }
    storedVersion_ = static_cast<int>(ver.get<std::uint64_t>());
    if (!root_[kFieldsKey].is_object()) {
        Refuse("fields are not an object");
        return;
    }
    // Points into root_, which must not be changed from here on. Next and Finish do nothing
    // without it.
    fields_ = &root_[kFieldsKey];
}

// The first reason stays, and a status of NoObject or OtherClass is never replaced.
void RecordDecoder::Refuse(std::string reason) {
    if (result_.status == DecodeStatus::Ok || result_.status == DecodeStatus::Undecodable) {
        if (result_.status == DecodeStatus::Ok) result_.reason = std::move(reason);
        result_.status = DecodeStatus::Undecodable;
    }
}

// Returns the next stored field if its name matches, or null when the caller should leave its
// value untouched. Because matching is positional, a field that is renamed, dropped or moved makes
// existing records unreadable; a new field needs a `since` above the versions already written.
const ojson* RecordDecoder::Next(std::string_view name, int since) {
    if (!ok() || !fields_) return nullptr;
    // nextIndex_ stays put: in a version 2 record, a field since 3 is skipped and the following
    // call reads the same position.
    if (since > storedVersion_) return nullptr;  // written before this field existed: keep the default
    if (nextIndex_ >= fields_->size()) {
        Refuse("field '" + std::string(name) + "' is missing");
        return nullptr;
    }
    auto it = fields_->begin();
    std::advance(it, static_cast<std::ptrdiff_t>(nextIndex_));
    if (it.key() != name) {
        Refuse("field '" + it.key() + "' where '" + std::string(name) + "' belongs");
        return nullptr;
    }
    ++nextIndex_;
    return &it.value();
}

// Accepts a number only if it fits Int, and writes `value` only then. For uint16, 65535 is stored
// while 70000 falls through to the range refusal.
template <typename Int>
void RecordDecoder::ReadInt(std::string_view name, Int& value, int since) {
    const ojson* j = Next(name, since);
    if (!j) return;
    if (j->is_number_unsigned()) {
        auto u = j->get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
            value = static_cast<Int>(u);
            return;
        }
    } else if (j->is_number_integer()) {
        // Only negative numbers arrive here, as the unsigned test came first. An unsigned Int has
        // no room for them, so they too end as out of range.
        auto s = j->get<std::int64_t>();
        if constexpr (std::is_signed_v<Int>) {
            if (s >= static_cast<std::int64_t>(std::numeric_limits<Int>::min()) &&
                s <= static_cast<std::int64_t>(std::numeric_limits<Int>::max())) {
                value = static_cast<Int>(s);
                return;
            }
        }
    } else {
        Refuse("field '" + std::string(name) + "' is not an integer");
        return;
    }
    Refuse("field '" + std::string(name) + "' is out of range");
}

namespace {
bool ToFloat(const ojson& j, float& out) {
    // Integers are refused even when whole: 5 fails where 5.0 passes.
    if (!j.is_number_float()) return false;
    double d = j.get<double>();
    // The range is tested before the cast because converting a double too large for float is
    // undefined.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(d);
    return true;
}
}  // namespace

void RecordDecoder::operator()(std::string_view name, bool& value, int since) {
    const ojson* j = Next(name, since);
    if (!j) return;
    if (!j->is_boolean()) return Refuse("field '" + std::string(name) + "' is not a boolean");
    value = j->get<bool>();
}
void RecordDecoder::operator()(std::string_view name, std::uint16_t& value, int since) {
    ReadInt(name, value, since);
}
void RecordDecoder::operator()(std::string_view name, std::int32_t& value, int since) {
    ReadInt(name, value, since);
}
void RecordDecoder::operator()(std::string_view name, std::int64_t& value, int since) {
    ReadInt(name, value, since);
}
void RecordDecoder::operator()(std::string_view name, float& value, int since) {
    const ojson* j = Next(name, since);
    if (!j) return;
    if (!ToFloat(*j, value)) Refuse("field '" + std::string(name) + "' is not a finite float");
}
void RecordDecoder::operator()(std::string_view name, std::optional<std::string>& value, int since) {
    const ojson* j = Next(name, since);
    if (!j) return;
    if (j->is_null()) {
        value.reset();
        return;
    }
    if (!j->is_string()) return Refuse("field '" + std::string(name) + "' is not a string");
    const auto& s = j->get_ref<const std::string&>();
    if (s.size() > limits_.maxString) return Refuse("field '" + std::string(name) + "' is too long");
    value = s;
}
void RecordDecoder::operator()(std::string_view name, std::vector<bool>& value, int since) {
    const ojson* j = Next(name, since);
    if (!j) return;
    if (!j->is_array()) return Refuse("field '" + std::string(name) + "' is not an array");
    if (j->size() > limits_.maxArray) return Refuse("field '" + std::string(name) + "' is too long");
    // Elements are gathered in a local vector and moved at the end, so a bad element midway leaves
    // the caller's value as it was.
    std::vector<bool> out;
    out.reserve(j->size());
    for (const ojson& e : *j) {
        if (!e.is_boolean()) return Refuse("field '" + std::string(name) + "' holds a non-boolean");
        out.push_back(e.get<bool>());
    }
    value = std::move(out);
}
void RecordDecoder::operator()(std::string_view name, std::vector<float>& value, int since) {
    const ojson* j = Next(name, since);
    if (!j) return;
    if (!j->is_array()) return Refuse("field '" + std::string(name) + "' is not an array");
    if (j->size() > limits_.maxArray) return Refuse("field '" + std::string(name) + "' is too long");
    std::vector<float> out;
    out.reserve(j->size());
    for (const ojson& e : *j) {
        float f = 0;
        if (!ToFloat(e, f)) return Refuse("field '" + std::string(name) + "' holds a non-float");
        out.push_back(f);
    }
    value = std::move(out);
}

DecodeResult RecordDecoder::Finish() {
    // Fields left over after the last read mean the record holds something the caller does not
    // know; the first of them is named in the reason.
    if (ok() && fields_ && nextIndex_ < fields_->size()) {
        auto it = fields_->begin();
        std::advance(it, static_cast<std::ptrdiff_t>(nextIndex_));
        Refuse("unknown field '" + it.key() + "'");
    }
    return result_;
}

}  // namespace rov::serial
