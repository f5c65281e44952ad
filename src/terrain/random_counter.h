#pragma once
// The fixed number streams behind the hills: five tables of two-decimal fractions, one per level,
// read in order through one shared position. The tables are data (assets/terrain/
// random_tables.json, made once by scripts/make_random_tables.py), so a level has the same hills
// on every run and every device.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rov {

struct RandomTables {
    static constexpr size_t kMapCount = 5;
    static constexpr size_t kMap1Length = 487;
    static constexpr size_t kOtherMapLength = 486;
    static constexpr size_t kLeadingZeros = 4;

    std::vector<float> randomFloat01Map1;
    std::vector<float> randomFloat01Map2;
    std::vector<float> randomFloat01Map3;
    std::vector<float> randomFloat01Map4;
    std::vector<float> randomFloat01Map5;

    // Table n (1..5).
    const std::vector<float>& Map(int n) const;
    std::vector<float>& Map(int n);
    static size_t ExpectedLength(int n) { return n == 1 ? kMap1Length : kOtherMapLength; }
    static std::string FieldName(int n) { return "randomFloat01Map" + std::to_string(n); }

    // Tables of the right lengths holding only 0.00: every draw then gives the rule's minimum.
    static RandomTables Zeros();

    // Parses and checks a tables document. On failure returns none and puts one line in *error
    // naming `fileName` and the offending field (e.g. "randomFloat01Map3[7]").
    static std::optional<RandomTables> Parse(const std::string& text, const std::string& fileName,
                                             std::string* error);
    static std::optional<RandomTables> Load(const std::string& path, std::string* error);
    // Load, or on any failure one error log line and Zeros(): the level still plays, on flat
    // ground at the rules' minimum heights and spacings.
    static RandomTables LoadOrZeros(const std::string& path);

    // assets/terrain/random_tables.json of the source tree unless changed with SetDefaultPath.
    static std::string DefaultPath();
    static void SetDefaultPath(const std::string& path);
    // The tables every new counter reads: LoadOrZeros(DefaultPath()) on first use, then kept.
    static std::shared_ptr<const RandomTables> Shared();
};

class RandomCounter {
  public:
    RandomCounter();  // reads RandomTables::Shared()
    explicit RandomCounter(std::shared_ptr<const RandomTables> tables);

    // One read position for all five tables; entry 0 is never the first value read.
    int countFloat = 1;

    float NextFloat01Map1() { return Next(tables_->randomFloat01Map1); }
    float NextFloat01Map2() { return Next(tables_->randomFloat01Map2); }
    float NextFloat01Map3() { return Next(tables_->randomFloat01Map3); }
    float NextFloat01Map4() { return Next(tables_->randomFloat01Map4); }
    float NextFloat01Map5() { return Next(tables_->randomFloat01Map5); }
    // Table n (1..5); 0 for any other n without moving the position.
    float NextFloat01Map(int n);

    const std::vector<float>& randomFloat01Map1() const { return tables_->randomFloat01Map1; }
    const std::vector<float>& randomFloat01Map2() const { return tables_->randomFloat01Map2; }
    const std::vector<float>& randomFloat01Map3() const { return tables_->randomFloat01Map3; }
    const std::vector<float>& randomFloat01Map4() const { return tables_->randomFloat01Map4; }
    const std::vector<float>& randomFloat01Map5() const { return tables_->randomFloat01Map5; }

  private:
    float Next(const std::vector<float>& table);
    std::shared_ptr<const RandomTables> tables_;
};

}  // namespace rov
