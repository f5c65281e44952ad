#pragma once
// The record codec: one record per byte stream, self-describing CBOR of the form
//   { "class": <record class name>, "version": <format version>, "fields": { <name>: <value>, ... } }
// with every field under its name, in declared order, typed (integers, floats, booleans, strings
// or null for an unset string, arrays with their elements).
//
// A record type R describes itself once and the same description drives both directions:
//   static constexpr const char* kClassName = "...";  static constexpr int kVersion = N;
//   template <class Self, class V> static void Visit(Self& r, V& v) { v("a", r.a); v("b", r.b, 2); }
// The optional last argument is the format version that introduced the field. A stream of an older
// version simply lacks the fields added since; they keep the value the default constructor gave.
//
// The decoder is strict and never throws: another class or no record object is reported as such,
// and any wrong type, out-of-range number, over-long array or string, unknown, missing or
// out-of-order field, newer format or oversized stream is refused as Undecodable.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace rov::serial {

using Bytes = std::vector<std::uint8_t>;

struct CodecLimits {
    std::size_t maxBytes = 64 * 1024;
    std::size_t maxArray = 64;    // elements of one array field
    std::size_t maxString = 256;  // bytes of one string (field names included)
    std::size_t maxFields = 64;
};

enum class DecodeStatus { Ok, NoObject, OtherClass, Undecodable };

struct DecodeResult {
    DecodeStatus status = DecodeStatus::Ok;
    std::string reason;     // short text for a log line; empty when Ok
    std::string className;  // the class the stream names, when it names one
    bool ok() const { return status == DecodeStatus::Ok; }
};

const char* StatusName(DecodeStatus status);

class RecordEncoder {
  public:
    RecordEncoder(std::string_view className, int version);

    void operator()(std::string_view name, bool value, int since = 1);
    void operator()(std::string_view name, std::uint16_t value, int since = 1);
    void operator()(std::string_view name, std::int32_t value, int since = 1);
    void operator()(std::string_view name, std::int64_t value, int since = 1);
    void operator()(std::string_view name, float value, int since = 1);
    void operator()(std::string_view name, const std::optional<std::string>& value, int since = 1);
    void operator()(std::string_view name, const std::vector<bool>& value, int since = 1);
    void operator()(std::string_view name, const std::vector<float>& value, int since = 1);

    Bytes Finish() const;

  private:
    nlohmann::ordered_json root_;
};

class RecordDecoder {
  public:
    RecordDecoder(const Bytes& data, std::string_view className, int currentVersion,
                  const CodecLimits& limits = {});

    void operator()(std::string_view name, bool& value, int since = 1);
    void operator()(std::string_view name, std::uint16_t& value, int since = 1);
    void operator()(std::string_view name, std::int32_t& value, int since = 1);
    void operator()(std::string_view name, std::int64_t& value, int since = 1);
    void operator()(std::string_view name, float& value, int since = 1);
    void operator()(std::string_view name, std::optional<std::string>& value, int since = 1);
    void operator()(std::string_view name, std::vector<bool>& value, int since = 1);
    void operator()(std::string_view name, std::vector<float>& value, int since = 1);

    bool ok() const { return result_.ok(); }
    int storedVersion() const { return storedVersion_; }
    // The outcome once every field was visited: refuses fields the record does not declare.
    DecodeResult Finish();

  private:
    // The stored value of the next declared field, or null when the stream's version predates it
    // (or decoding already failed).
    const nlohmann::ordered_json* Next(std::string_view name, int since);
    void Refuse(std::string reason);
    template <typename Int>
    void ReadInt(std::string_view name, Int& value, int since);

    DecodeResult result_;
    nlohmann::ordered_json root_;
    const nlohmann::ordered_json* fields_ = nullptr;
    std::size_t nextIndex_ = 0;
    int storedVersion_ = 0;
    CodecLimits limits_;
};

template <typename R>
Bytes EncodeRecord(const R& record) {
    RecordEncoder enc(R::kClassName, R::kVersion);
    R::Visit(record, enc);
    return enc.Finish();
}

// Decodes into `out` only when the whole stream is a valid record of R; otherwise `out` is untouched.
template <typename R>
DecodeResult DecodeRecord(const Bytes& data, R& out, const CodecLimits& limits = {}) {
    RecordDecoder dec(data, R::kClassName, R::kVersion, limits);
    if (!dec.ok()) return dec.Finish();
    R decoded;
    R::Visit(decoded, dec);
    DecodeResult res = dec.Finish();
    if (res.ok()) out = decoded;
    return res;
}

template <typename R>
std::optional<R> DecodeRecord(const Bytes& data, DecodeResult* result = nullptr,
                              const CodecLimits& limits = {}) {
    R out;
    DecodeResult res = DecodeRecord(data, out, limits);
    if (result) *result = res;
    if (!res.ok()) return std::nullopt;
    return out;
}

}  // namespace rov::serial
