/*
 * Loads five tables of fractions from a JSON file and plays them back as a repeatable stream of
 * numbers. Load reads the text and Parse accepts it whole or not at all; LoadOrZeros turns a
 * refusal into flat tables, so a counter has tables to read either way. Shared does this once for
 * the process, and counters made without tables of their own use the result. SetDefaultPath must
 * therefore run before the first call to Shared to have an effect.
 */
#include "terrain/random_counter.h"
#include "platform/core/application.h"

#include <cmath>
#include <mutex>

#include "platform/core/data_reader.h"
#include "platform/core/files.h"
#include "platform/core/log.h"

namespace rov {

namespace {

constexpr size_t kMaxTablesFileBytes = 1 << 20;

std::mutex& PathMutex() {
    static std::mutex m;
    return m;
}
// Callers hold PathMutex while they use the returned reference.
std::string& DefaultPathStorage() {
    static std::string path = Application::AssetPath("terrain/random_tables.json");
    return path;
}

// The tolerance absorbs binary rounding: 0.29 * 100 comes out slightly under 29 and passes, while
// 0.295 is half a hundredth off and fails. The negated range test also refuses NaN.
bool IsTwoDecimalFraction(double v) {
    if (!(v >= 0.0 && v <= 1.0)) return false;
    double hundredths = v * 100.0;
    return std::fabs(hundredths - std::round(hundredths)) < 1e-6;
}

}  // namespace

// Any n outside 1 to 4 yields the fifth table, so callers check the range themselves.
const std::vector<float>& RandomTables::Map(int n) const {
    switch (n) {
        case 1:
            return randomFloat01Map1;
        case 2:
            return randomFloat01Map2;
        case 3:
            return randomFloat01Map3;
        case 4:
            return randomFloat01Map4;
        default:
            return randomFloat01Map5;
    }
}

std::vector<float>& RandomTables::Map(int n) {
    // The cast only takes off the const added in the same expression; the object itself is not
    // const here.
    return const_cast<std::vector<float>&>(static_cast<const RandomTables*>(this)->Map(n));
}

RandomTables RandomTables::Zeros() {
    RandomTables t;
    // Full-length tables make the counter advance and wrap just as it would with a loaded file.
    for (int n = 1; n <= static_cast<int>(kMapCount); ++n) t.Map(n).assign(ExpectedLength(n), 0.0f);
    return t;
}

std::optional<RandomTables> RandomTables::Parse(const std::string& text, const std::string& fileName,
                                                std::string* error) {
    data::Reader ctx(fileName, error);
    auto doc = ctx.Parse(text);
    if (!doc) return std::nullopt;
    if (!doc->is_object()) {
        ctx.Fail("(document)", "must be an object holding the five tables");
        return std::nullopt;
    }
    // "about" and "seed" are accepted but not read; a key outside this list refuses the file.
    static const char* const known[] = {"about",
                                        "seed",
                                        "randomFloat01Map1",
                                        "randomFloat01Map2",
                                        "randomFloat01Map3",
                                        "randomFloat01Map4",
                                        "randomFloat01Map5"};
    if (!ctx.OnlyKnownKeys(*doc, known, "")) return std::nullopt;

    RandomTables tables;
    for (int n = 1; n <= static_cast<int>(kMapCount); ++n) {
        const std::string field = FieldName(n);
        auto it = doc->find(field);
        if (it == doc->end()) {
            ctx.Fail(field, "missing");
            return std::nullopt;
        }
        if (!it->is_array()) {
            ctx.Fail(field, "must be an array of fractions");
            return std::nullopt;
        }
        // The exact length matters because the counter wraps at the end of the table, so an extra
        // or lost entry would shift the numbers that follow.
        if (it->size() != ExpectedLength(n)) {
            ctx.Fail(field, fmt::format("must have {} entries, has {}", ExpectedLength(n), it->size()));
            return std::nullopt;
        }
        auto& out = tables.Map(n);
        out.reserve(it->size());
        for (size_t i = 0; i < it->size(); ++i) {
            const auto& e = (*it)[i];
            const std::string at = fmt::format("{}[{}]", field, i);
            if (!e.is_number()) {
                ctx.Fail(at, "must be a number");
                return std::nullopt;
            }
            double v = e.get<double>();
            if (!IsTwoDecimalFraction(v)) {
                ctx.Fail(at, "must be a two-decimal fraction from 0.00 to 1.00");
                return std::nullopt;
            }
            // The leading zeros give every level a calm start at the minimum spacing and height.
            if (i < kLeadingZeros && v != 0.0) {
                ctx.Fail(at, "the first four entries must be 0.00");
                return std::nullopt;
            }
            out.push_back(static_cast<float>(v));
        }
    }
    return tables;
}

std::optional<RandomTables> RandomTables::Load(const std::string& path, std::string* error) {
    auto text = files::ReadText(path, kMaxTablesFileBytes);
    if (!text) {
        if (error) *error = fmt::format("{}: cannot be read (missing, unreadable or over 1 MiB)", path);
        return std::nullopt;
    }
    return Parse(*text, path, error);
}

RandomTables RandomTables::LoadOrZeros(const std::string& path) {
    std::string error;
    if (auto t = Load(path, &error)) return std::move(*t);
    Log::Error("Terrain number tables refused ({}); using flat tables of zeros", error);
    return Zeros();
}

std::string RandomTables::DefaultPath() {
    // The path is returned by value, so no reference to it outlives the lock.
    std::lock_guard<std::mutex> lock(PathMutex());
    return DefaultPathStorage();
}

void RandomTables::SetDefaultPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(PathMutex());
    DefaultPathStorage() = path;
}

std::shared_ptr<const RandomTables> RandomTables::Shared() {
    // A function-local static is initialised once, even when several threads arrive together; a
    // later change of path does not reload it.
    static const std::shared_ptr<const RandomTables> shared =
        std::make_shared<const RandomTables>(LoadOrZeros(DefaultPath()));
    return shared;
}

RandomCounter::RandomCounter() : tables_(RandomTables::Shared()) {}

RandomCounter::RandomCounter(std::shared_ptr<const RandomTables> tables)
    : tables_(tables ? std::move(tables) : RandomTables::Shared()) {}

float RandomCounter::NextFloat01Map(int n) {
    // An unknown table number gives 0 and does not advance the position.
    if (n < 1 || n > static_cast<int>(RandomTables::kMapCount)) return 0.0f;
    return Next(tables_->Map(n));
}

// One position serves all five tables: reading table 1 and then table 2 from the start takes entry
// 0 of the first and entry 1 of the second. A wrap caused by a shorter table moves the position
// for the others too.
float RandomCounter::Next(const std::vector<float>& table) {
    if (countFloat >= 0 && static_cast<size_t>(countFloat) < table.size())
        return table[static_cast<size_t>(countFloat++)];
    // Past the end the stream starts over at entry 14, skipping the calm opening.
    countFloat = 15;
    return table.size() > 14 ? table[14] : 0.0f;
}

}  // namespace rov
