// rovanta-balance: plays many seeded headless runs of the real game (level scene, car, pickups,
// run end) with three driver policies, writes every run to runs.csv, a summary to summary.md and
// charts as PNG; and simulates a new player's progression through the garage.
//
//   rovanta-balance [--out DIR] [--seeds N] [--jobs N] [--policies hold-gas,casual,skilled]
//                   [--vehicles 1,..,8] [--levels 1,..,5] [--upgrades new,half,full]
//                   [--cap SECONDS] [--progression RUNS] [--no-charts] [--trace FILE]
//                   [--first-seed N] [--ground LEVEL FILE]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "balance_run.h"
#include "charts.h"
#include "garage/buyable_items.h"
#include "garage/upgrades.h"
#include "profile/variables_namespace.h"
#include "terrain/level_terrain.h"
#include "terrain/transform_helpers.h"
#include "terrain/vertex_generator.h"

namespace fs = std::filesystem;
using namespace rov::balance;
using rov::IsLevelID;
using rov::IsVehicleID;
using rov::VariablesNamespace;

namespace {

struct Job {
    RunSpec spec;
};

// One finished run, rebuilt in the parent process from the line a worker wrote.
struct Row {
    RunSpec spec;
    RunResult r;
};

// Drops empty parts, so "1,,3" gives two entries. In a CSV line an empty field therefore shifts
// the later ones down, which readers that go by index have to allow for.
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, ','))
        if (!part.empty()) out.push_back(part);
    return out;
}

// The order of the 18 fields must match kCsvHeader and the indexes in ParseRow. The workers'
// results reach the parent only through this text, so the summary sees rounded numbers: a distance
// of 149.96 comes back as 150.0 and counts as passing 150 m.
std::string CsvLine(const RunSpec& s, const RunResult& r) {
    char b[512];
    std::snprintf(b, sizeof b, "%s,%d,%d,%s,%d,%d,%d,%llu,%.1f,%lld,%.2f,%.2f,%.3f,%d,%.1f,%.1f,%.1f,%s",
                  PolicyName(s.policy), s.level, s.vehicle, UpgradeName(s.upgrades), s.upgrades.engine,
                  s.upgrades.fuel, s.upgrades.grip, static_cast<unsigned long long>(s.seed), r.distance,
                  r.coins, r.airSeconds, r.longestAir, r.airScore, r.flips, r.seconds, r.maxPitch,
                  r.firstJumpAt, EndReasonName(r.end));
    return b;
}

constexpr const char* kCsvHeader =
    "policy,level,vehicle,upgrades,engine,fuel,grip,seed,distance,coins,air_s,longest_air_s,air_score,flips,"
    "seconds,max_pitch_150m,first_jump_at,end";

// Reverses CsvLine. A line without exactly 18 non-empty fields, or with an unknown policy, is
// refused. The upgrade name in f[3] is not read, because UpgradeName derives it again from the
// three part values.
bool ParseRow(const std::string& line, Row& row) {
    auto f = Split(line);
    if (f.size() != 18) return false;
    if (!PolicyFromName(f[0], row.spec.policy)) return false;
    row.spec.level = std::stoi(f[1]);
    row.spec.vehicle = std::stoi(f[2]);
    row.spec.upgrades = {std::stoi(f[4]), std::stoi(f[5]), std::stoi(f[6])};
    row.spec.seed = std::stoull(f[7]);
    row.r.distance = std::stof(f[8]);
    row.r.coins = std::stoll(f[9]);
    row.r.airSeconds = std::stof(f[10]);
    row.r.longestAir = std::stof(f[11]);
    row.r.airScore = std::stof(f[12]);
    row.r.flips = std::stoi(f[13]);
    row.r.seconds = std::stof(f[14]);
    row.r.maxPitch = std::stof(f[15]);
    row.r.firstJumpAt = std::stof(f[16]);
    // These strings must agree with EndReasonName. Any other text is read as TimeCap, so a new end
    // reason needs its own branch here.
    const std::string& e = f[17];
    row.r.end = e == "fuel"       ? EndReason::Fuel
                : e == "crash"    ? EndReason::Crash
                : e == "bigfall"  ? EndReason::BigFall
                : e == "distance" ? EndReason::Distance
                                  : EndReason::TimeCap;
    return true;
}

// ---- progression --------------------------------------------------------------------------

struct Purchase {
    // The run after which it was bought; 0 marks vehicle 1, owned before the first run.
    int run;
    // Play time added up to the purchase, from the runs' own seconds and not from the clock.
    float minutes;
    std::string what;
    long long price;
};

// A new profile plays casual runs with the first driver. After each run it buys, in this order,
// whatever it can afford: the next vehicle (tile order), the next level (it then plays the newest
// level it owns); and then one upgrade of the car it drives, the cheapest next step of its three
// parts, if it can afford it. A new vehicle is driven for its first three runs; after that the
// player drives the car it owns that has been paying most over its recent runs (as a player goes
// back to the upgraded car that pays better). The garage is complete with all eight vehicles and five levels.
void Progression(const fs::path& out, int maxRuns, float cap) {
    // Uses its own work directory, because the workers run at the same time in theirs. main
    // deletes it once this process has ended.
    rov::balance::Init((out / "work-progression").string());
    rov::PowerUpVehiclePart prices;
    rov::BuyableItem items;
    long long coins = 1000 - static_cast<long long>(items.vehiclePrices[0]);  // vehicle 1 bought at once
    // Both are counts of what is owned, bought strictly in order. The price arrays start at zero,
    // so the count is also the index of the next item: with one vehicle owned, vehiclePrices[1] is
    // the price of vehicle 2.
    int vehicles = 1, levels = 1;
    std::map<int, Upgrades> ups;
    std::vector<Purchase> bought{{0, 0, "vehicle 1", items.vehiclePrices[0]}};
    std::ofstream csv(out / "progression.csv");
    csv << "run,level,vehicle,engine,fuel,grip,distance,coins_earned,coins_held,minutes_played,bought\n";
    float minutes = 0;
    int driven = 1, triesLeft = 0;
    // A running average in whole coins, with two parts old value and one part newest run: a
    // remembered 900 followed by a run of 300 gives (1800 + 300) / 3 = 700. A car's first run sets
    // the value directly.
    std::map<int, long long> lastEarned;  // vehicle -> coins a run, its recent runs weighted most
    for (int run = 1; run <= maxRuns; ++run) {
        RunSpec s;
        s.policy = Policy::Casual;
        s.level = levels;
        s.vehicle = driven;
        s.upgrades = ups.count(driven) ? ups[driven] : Upgrades::New();
        // The seed depends only on the run number, so repeating the progression uses the same
        // seeds again.
        s.seed = 100000 + static_cast<std::uint64_t>(run);
        s.capSeconds = cap;
        const RunResult r = RunOne(s);
        coins += r.coins;
        minutes += r.seconds / 60.0f;
        // What the player remembers a car paying: mostly its recent runs.
        lastEarned[driven] = lastEarned.count(driven) ? (lastEarned[driven] * 2 + r.coins) / 3 : r.coins;
        std::string what;
        // Takes the coins and records the purchase, but neither checks the price nor changes the
        // owned counts; the loop below does both.
        auto buy = [&](const std::string& name, long long price) {
            coins -= price;
            bought.push_back({run, minutes, name, price});
            what += (what.empty() ? "" : " ") + name;
        };
        // Goes round until nothing more is affordable, so one rich run can buy several items. The
        // vehicle is tested first on each pass, so a level is bought only when the next vehicle is
        // too dear or all are owned.
        for (;;) {
            if (vehicles < VariablesNamespace::NUMBEROFVEHICLES &&
                coins >= items.vehiclePrices[static_cast<size_t>(vehicles)]) {
                buy("vehicle " + std::to_string(vehicles + 1),
                    items.vehiclePrices[static_cast<size_t>(vehicles)]);
                // Raised only after buy, which needs the old count for both the name and the price
                // index.
                ++vehicles;
                driven = vehicles;
                triesLeft = 3;
            } else if (levels < VariablesNamespace::NUMBEROFLEVELS &&
                       coins >= items.levelPrices[static_cast<size_t>(levels)]) {
                buy("level " + std::to_string(levels + 1), items.levelPrices[static_cast<size_t>(levels)]);
                ++levels;
            } else {
                break;
            }
        }
        if (triesLeft > 0) --triesLeft;
        // Leaves driven on the car with the highest remembered pay; the strict comparison keeps
        // the current car on a tie. This comes before the upgrade step, so the upgrade goes to the
        // car used in the next run.
        if (triesLeft == 0 && what.find("vehicle") == std::string::npos)
            for (const auto& [v, earned] : lastEarned)
                if (earned > lastEarned[driven]) driven = v;
        for (;;) {
            Upgrades& u = ups[driven];
            // Pointers into the entry held in ups, so raising the chosen part below changes the
            // stored upgrades directly.
            int* parts[3] = {&u.engine, &u.fuel, &u.grip};
            long long best = -1;
            int which = -1;
            for (int p = 0; p < 3; ++p) {
                const int steps = *parts[p];
                if (steps >= 30) continue;
                // Splits a step count into a rank and a level from 1 to 6 for the price lookup:
                // step 12 is rank 2 level 6, and step 13 is rank 3 level 1. Parts at 30 steps are
                // complete and were skipped above.
                const int rank = (steps - 1) / 6 + 1, level = steps - (rank - 1) * 6;
                const long long c = prices.Cost(driven, rank, level);
                // Costs of zero or less are not offered. On equal prices the earlier part wins, in
                // the order engine, fuel, grip.
                if (c > 0 && (best < 0 || c < best)) best = c, which = p;
            }
            // Stops when no part has a step to offer or the cheapest one costs more than is held;
            // a dearer part could not be afforded either.
            if (which < 0 || best > coins) break;
            ++*parts[which];
            static const char* names[] = {"engine", "fuel", "grip"};
            coins -= best;
            // Limits only the length of the purchase list. The coins are spent and the step is
            // counted in any case.
            if (bought.size() < 4000)
                bought.push_back({run, minutes, std::string("upgrade ") + names[which], best});
            what += std::string(what.empty() ? "" : " ") + "+" + names[which];
            break;  // one upgrade a run
        }
        // Looks up the car that was just driven, as driven may already name another. The row is
        // written after the purchases, so its part steps and coins held include them.
        const Upgrades& u = ups[s.vehicle];
        csv << run << ',' << s.level << ',' << s.vehicle << ',' << u.engine << ',' << u.fuel << ',' << u.grip
            << ',' << r.distance << ',' << r.coins << ',' << coins << ',' << minutes << ',' << what << '\n';
        std::fprintf(stderr, "progression run %d: level %d vehicle %d, %.0f m, %lld coins, held %lld %s\n",
                     run, s.level, s.vehicle, r.distance, r.coins, coins, what.c_str());
        // Ends before maxRuns once every vehicle and level is owned, whatever upgrades are still
        // open.
        if (vehicles == VariablesNamespace::NUMBEROFVEHICLES && levels == VariablesNamespace::NUMBEROFLEVELS)
            break;
    }
    std::ofstream p(out / "purchases.csv");
    p << "run,minutes_played,bought,price\n";
    for (const Purchase& b : bought)
        p << b.run << ',' << b.minutes << ',' << b.what << ',' << b.price << '\n';
}

// The ground of a level as the track lays it (each piece's first vertex on the previous piece's
// end, turned by its rule's angle), from the track origin: x, y, slope in degrees, rule index.
int DumpGround(int level, float length, const std::string& path) {
    std::string error;
    auto lt = rov::LevelTerrain::Load(rov::LevelTerrain::LevelPath(level), &error);
    // The comma operator prints the message and then returns 1 rather than the result of fprintf.
    // main reports its own errors in the same way.
    if (!lt) return std::fprintf(stderr, "rovanta-balance: %s\n", error.c_str()), 1;
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return std::fprintf(stderr, "rovanta-balance: cannot write %s\n", path.c_str()), 1;
    std::fprintf(f, "x,y,slope,rule\n");
    const auto& rules = lt->settings.Rules;
    rov::VertexGenerator vg(lt->settings, level);
    // The point where the next piece is joined on. It is moved to the last vertex of each piece
    // laid.
    rov::Vector3 end{-20.0f, -11.0f, 0.0f};
    // The piece limit ends the loop even if the pieces stop advancing in x, for example when
    // pieces with fewer than two vertices keep being skipped.
    for (int piece = 0; piece < 100000 && end.x < length; ++piece) {
        // Taken before the vertices are generated, so the angle and rule index belong to this
        // piece even if the generator moves on to another rule.
        const auto rule = vg.CurrentTerrainRule;
        auto keys = vg.GenerateKeyVerticies(true);
        if (!keys) break;
        auto all = vg.GenerateCalculatedVertices(*keys);
        if (all.size() < 2) continue;
        // A copy, because the loop below overwrites all[0] while still subtracting it.
        const rov::Vector3 first = all[0];
        // Moves the piece to the origin, turns it there and then shifts it to end. Turning about
        // its own first vertex is what keeps that vertex on the previous piece's end.
        for (auto& v : all) v = rov::TransformHelpers::RotateVertex(v - first, rule->Angle) + end;
        const long index = std::find(rules.begin(), rules.end(), rule) - rules.begin();
        // Starts at 1 because vertex 0 repeats the join. Each row's slope is that of the segment
        // leading up to it: a rise of 1 over a run of 1 is 45 degrees.
        for (size_t i = 1; i < all.size(); ++i) {
            const float a = std::atan2(all[i].y - all[i - 1].y, all[i].x - all[i - 1].x) * 57.29578f;
            std::fprintf(f, "%.2f,%.2f,%.1f,%ld\n", all[i].x, all[i].y, a, index);
        }
        end = all.back();
    }
    std::fclose(f);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out = "balance";
    // With every default, 3 policies, 5 levels, 8 vehicles, 3 upgrade states and 20 seeds make
    // 7200 runs.
    int seeds = 20, firstSeed = 1, jobs = 8, progressionRuns = 0;
    float cap = 900.0f;
    bool charts = true;
    std::string tracePath;  // one run (the first of the selection), traced to this CSV
    std::vector<Policy> policies{Policy::HoldGas, Policy::Casual, Policy::Skilled};
    std::vector<int> vehicles, levels;
    for (int v = 1; v <= VariablesNamespace::NUMBEROFVEHICLES; ++v) vehicles.push_back(v);
    for (int l = 1; l <= VariablesNamespace::NUMBEROFLEVELS; ++l) levels.push_back(l);
    std::vector<Upgrades> upgrades{Upgrades::New(), Upgrades::Half(), Upgrades::Full()};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i past the value, so the loop does not read it as an option. A missing value ends
        // the program with status 2.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "rovanta-balance: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        // Numbers that std::stoi or std::stof cannot read and the unknown names thrown below all
        // end in one message and status 2.
        try {
            if (a == "--out")
                out = next();
            else if (a == "--seeds")
                seeds = std::stoi(next());
            else if (a == "--jobs")
                jobs = std::max(1, std::stoi(next()));
            else if (a == "--cap")
                cap = std::stof(next());
            else if (a == "--progression")
                progressionRuns = std::stoi(next());
            else if (a == "--no-charts")
                charts = false;
            else if (a == "--first-seed")
                firstSeed = std::stoi(next());
            else if (a == "--ground") {
                // The level is read in its own statement because both next() calls move i and must
                // happen in this order. The option acts at once, so arguments after its two values
                // are not looked at.
                const int level = std::stoi(next());
                return DumpGround(level, 3000.0f, next());
            } else if (a == "--trace")
                tracePath = next();
            else if (a == "--policies") {
                // A given list replaces the defaults instead of adding to them; the other list
                // options do the same.
                policies.clear();
                for (auto& n : Split(next())) {
                    Policy p;
                    if (!PolicyFromName(n, p)) throw std::invalid_argument("unknown policy " + n);
                    policies.push_back(p);
                }
            } else if (a == "--vehicles") {
                vehicles.clear();
                for (auto& n : Split(next())) vehicles.push_back(std::stoi(n));
            } else if (a == "--levels") {
                levels.clear();
                for (auto& n : Split(next())) levels.push_back(std::stoi(n));
            } else if (a == "--upgrades") {
                upgrades.clear();
                for (auto& n : Split(next())) {
                    if (n == "new")
                        upgrades.push_back(Upgrades::New());
                    else if (n == "half")
                        upgrades.push_back(Upgrades::Half());
                    else if (n == "full")
                        upgrades.push_back(Upgrades::Full());
                    else
                        throw std::invalid_argument("unknown upgrade state " + n);
                }
            } else {
                throw std::invalid_argument("unknown argument " + a);
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "rovanta-balance: %s\n", e.what());
            return 2;
        }
    }
    // Vehicle and level numbers are checked before any directory is made or process started, so a
    // wrong number leaves nothing behind.
    for (int v : vehicles)
        if (!IsVehicleID(v))
            return std::fprintf(stderr, "rovanta-balance: vehicles are 1 to %d\n",
                                int{VariablesNamespace::NUMBEROFVEHICLES}),
                   2;
    for (int l : levels)
        if (!IsLevelID(l))
            return std::fprintf(stderr, "rovanta-balance: levels are 1 to %d\n",
                                int{VariablesNamespace::NUMBEROFLEVELS}),
                   2;
    // Must come before the workers, the trace and the reports, which create their files under this
    // directory.
    fs::create_directories(out);

    // A spec's position in this list identifies the run: workers write it in front of each result
    // and the parent uses it to restore the order. Every combination gets the same seeds, so
    // policies, cars and upgrades are compared on equal terms.
    std::vector<RunSpec> specs;
    for (Policy p : policies)
        for (int l : levels)
            for (int v : vehicles)
                for (const Upgrades& u : upgrades)
                    for (int s = firstSeed; s < firstSeed + seeds; ++s) {
                        RunSpec r;
                        r.policy = p;
                        r.level = l;
                        r.vehicle = v;
                        r.upgrades = u;
                        r.seed = static_cast<std::uint64_t>(s);
                        r.capSeconds = cap;
                        specs.push_back(r);
                    }
    // Tracing plays only the first spec, in this process, and returns before any worker starts, so
    // runs.csv and the summary are not written.
    if (!tracePath.empty()) {
        if (specs.empty()) return std::fprintf(stderr, "rovanta-balance: nothing to trace\n"), 2;
        std::FILE* f = std::fopen(tracePath.c_str(), "w");
        if (!f) return std::fprintf(stderr, "rovanta-balance: cannot write %s\n", tracePath.c_str()), 2;
        std::fprintf(f, "t,distance,x,y,pitch,speed,air,gas,brake,fuel,flips,ahead_x,ground_y\n");
        Init((out / "work-trace").string());
        // The run gets the open file through its spec; it stays open until RunOne returns and is
        // closed here.
        specs.front().trace = f;
        const RunResult r = RunOne(specs.front());
        std::fclose(f);
        fs::remove_all(out / "work-trace");
        std::printf("%s\n", CsvLine(specs.front(), r).c_str());
        return 0;
    }
    // Long runs first, spread over the workers: interleave so each gets a fair mix.
    std::vector<pid_t> kids;
    for (int w = 0; w < jobs; ++w) {
        // Workers are processes, not threads, so each has its own copy of the program's state.
        // Nothing a child changes in memory reaches the parent, so results travel through files.
        const pid_t pid = fork();
        if (pid == 0) {
            // Called after the fork, so each worker sets itself up in its own directory.
            Init((out / ("work-" + std::to_string(w))).string());
            std::ofstream part(out / ("part-" + std::to_string(w) + ".csv"));
            // Worker w takes every jobs-th spec from w on: with 8 jobs, worker 0 plays 0, 8, 16
            // and so on. The shares never overlap, so no locking is needed.
            for (size_t i = static_cast<size_t>(w); i < specs.size(); i += static_cast<size_t>(jobs)) {
                const RunResult r = RunOne(specs[i]);
                // The leading index tells the parent which spec this was. Flushing each line keeps
                // the finished runs if the worker dies later, and leaves nothing buffered at
                // _exit, which does not run the stream's destructor.
                part << i << ',' << CsvLine(specs[i], r) << '\n' << std::flush;
            }
            // _exit skips the exit handlers copied from the parent and does not flush stdio, so
            // that is done by hand first.
            std::fflush(nullptr);
            _exit(0);
        }
        // A fork that failed returns -1 and is not waited for. If it had runs to play, their
        // absence shows up in the row count below.
        if (pid > 0) kids.push_back(pid);
    }
    pid_t progressionPid = -1;
    if (progressionRuns > 0) {
        // The progression runs alongside the workers, in one process of its own because each of
        // its runs depends on the ones before.
        progressionPid = fork();
        if (progressionPid == 0) {
            Progression(out, progressionRuns, cap);
            std::fflush(nullptr);
            _exit(0);
        }
    }
    bool failed = false;
    for (pid_t k : kids) {
        int status = 0;
        waitpid(k, &status, 0);
        // A child killed by a signal counts as failed, as does a non-zero exit status. The results
        // that did arrive are still collected and reported.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
    }
    if (progressionPid > 0) {
        int status = 0;
        waitpid(progressionPid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
    }

    // Keyed by spec index, so runs.csv comes out in the order of specs whichever worker finished
    // first.
    std::map<size_t, Row> rows;
    for (int w = 0; w < jobs; ++w) {
        std::ifstream part(out / ("part-" + std::to_string(w) + ".csv"));
        std::string line;
        while (std::getline(part, line)) {
            const size_t comma = line.find(',');
            Row row;
            // Lines that cannot be used are passed over here and then count as missing in the
            // comparison with specs.size().
            if (comma == std::string::npos || !ParseRow(line.substr(comma + 1), row)) continue;
            rows[std::stoul(line.substr(0, comma))] = row;
        }
        fs::remove(out / ("part-" + std::to_string(w) + ".csv"));
        fs::remove_all(out / ("work-" + std::to_string(w)));
    }
    fs::remove_all(out / "work-progression");
    {
        // The enclosing block closes the file, and so writes it out in full, before the summary is
        // made.
        std::ofstream csv(out / "runs.csv");
        csv << kCsvHeader << '\n';
        for (auto& [i, row] : rows) csv << CsvLine(row.spec, row.r) << '\n';
    }
    if (rows.size() != specs.size()) {
        std::fprintf(stderr, "rovanta-balance: %zu of %zu runs reported\n", rows.size(), specs.size());
        failed = true;
    }

    // ---- summary ----
    auto select = [&](auto pred) {
        std::vector<const Row*> v;
        for (auto& [i, row] : rows)
            if (pred(row)) v.push_back(&row);
        return v;
    };
    std::ofstream md(out / "summary.md");
    md << "| policy | level | vehicle | upgrades | runs | median m | p10 m | p90 m | passes 150 m | coins "
          "median | air s / 1000 m | "
          "jump > 1 s in 500 m | flips / run | fuel | crash | fall | cap |\n";
    md << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (Policy p : policies)
        for (int l : levels)
            for (int v : vehicles)
                for (const Upgrades& u : upgrades) {
                    // One side is made a std::string so that the names are compared as text and
                    // not as pointers.
                    auto set = select([&](const Row& r) {
                        return r.spec.policy == p && r.spec.level == l && r.spec.vehicle == v &&
                               std::string(UpgradeName(r.spec.upgrades)) == UpgradeName(u);
                    });
                    if (set.empty()) continue;
                    std::vector<float> d, c;
                    // ends is indexed by the numeric value of EndReason, and slots 0 to 3 are
                    // printed under fuel, crash, fall and cap, so those headings depend on the
                    // order of the enum.
                    int pass = 0, jump = 0, ends[5] = {0, 0, 0, 0, 0}, flips = 0;
                    float air = 0, dist = 0;
                    for (const Row* r : set) {
                        d.push_back(r->r.distance);
                        c.push_back(static_cast<float>(r->r.coins));
                        // The comparisons add 0 or 1. A negative firstJumpAt is kept out of the
                        // jump count by the >= 0 test.
                        pass += r->r.distance >= 150.0f;
                        jump += r->r.firstJumpAt >= 0 && r->r.firstJumpAt < 500.0f;
                        ++ends[static_cast<int>(r->r.end)];
                        flips += r->r.flips;
                        air += r->r.airSeconds;
                        // Counts at least one metre per run, so the division below never has a
                        // zero divisor. The air figure is total time over total distance: 12 s
                        // over 4000 m is 3.00 per 1000 m, with long runs weighing more than short
                        // ones.
                        dist += std::max(1.0f, r->r.distance);
                    }
                    const BoxStats s = Stats(d), cs = Stats(c);
                    char b[512];
                    const float n = static_cast<float>(set.size());
                    std::snprintf(b, sizeof b,
                                  "| %s | %d | %d | %s | %zu | %.0f | %.0f | %.0f | %.0f%% | %.0f | %.2f | "
                                  "%.0f%% | %.2f | %d | %d | %d | %d |\n",
                                  PolicyName(p), l, v, UpgradeName(u), set.size(), s.median, s.p10, s.p90,
                                  100.0f * pass / n, cs.median, air / dist * 1000.0f, 100.0f * jump / n,
                                  flips / n, ends[0], ends[1], ends[2], ends[3]);
                    md << b;
                }
    md.close();
    std::fprintf(stderr, "rovanta-balance: %zu runs, %s\n", rows.size(), (out / "runs.csv").c_str());

    if (charts) {
        std::vector<std::string> names;
        names.reserve(policies.size());
        // Same order as the boxes added below, because BoxChart matches names and boxes by
        // position.
        for (Policy p : policies) names.push_back(PolicyName(p));
        std::vector<BoxGroup> groups;
        for (int l : levels) {
            BoxGroup g{"level " + std::to_string(l), {}};
            for (Policy p : policies) {
                std::vector<float> d;
                // Keeps only runs with new cars and pools all selected vehicles. If "new" was not
                // selected, Stats gets an empty list and the box is left blank.
                for (auto* r : select([&](const Row& r) {
                         return r.spec.policy == p && r.spec.level == l &&
                                UpgradeName(r.spec.upgrades) == std::string("new");
                     }))
                    d.push_back(std::max(1.0f, r->r.distance));
                g.boxes.push_back(Stats(d));
            }
            groups.push_back(g);
        }
        BoxChart((out / "distance_by_level.png").string(),
                 "Distance per run by level and policy (every vehicle, new)", names, groups, 10, 20000,
                 "metres (log)");
        // Per vehicle on each level, casual, by upgrade state.
        for (Policy p : policies) {
            // One chart for each policy. The filter below does not look at the level, so a box
            // pools the runs of every selected level.
            std::vector<BoxGroup> vg;
            std::vector<std::string> unames;
            unames.reserve(upgrades.size());
            for (const Upgrades& u : upgrades) unames.push_back(UpgradeName(u));
            for (int v : vehicles) {
                BoxGroup g{"vehicle " + std::to_string(v), {}};
                for (const Upgrades& u : upgrades) {
                    std::vector<float> d;
                    for (auto* r : select([&](const Row& r) {
                             return r.spec.policy == p && r.spec.vehicle == v &&
                                    std::string(UpgradeName(r.spec.upgrades)) == UpgradeName(u);
                         }))
                        d.push_back(std::max(1.0f, r->r.distance));
                    // Added even when no run matched, so the later upgrade states keep their slot
                    // and colour.
                    g.boxes.push_back(Stats(d));
                }
                vg.push_back(g);
            }
            BoxChart(
                (out / (std::string("upgrades_") + PolicyName(p) + ".png")).string(),
                std::string("Distance per run by vehicle and upgrades, ") + PolicyName(p) + ", every level",
                unames, vg, 10, 20000, "metres (log)");
        }
    }
    if (progressionRuns > 0 && charts) {
        // The progression ran in a child process, so its figures are read back from the files it
        // wrote. The first line read is the column header and is dropped.
        std::ifstream pc(out / "progression.csv");
        std::string line;
        std::getline(pc, line);
        Line held{"coins held after the run", {}}, earned{"coins earned in the run", {}};
        while (std::getline(pc, line)) {
            auto f = Split(line);
            // Split drops the empty last column of a run that bought nothing, which leaves 10
            // fields instead of 11. The columns used here come before it and keep their indexes.
            if (f.size() < 10) continue;
            const float run = std::stof(f[0]);
            held.points.push_back({run, std::stof(f[8])});
            earned.points.push_back({run, std::stof(f[7])});
        }
        std::vector<std::pair<float, std::string>> marks;
        std::ifstream pu(out / "purchases.csv");
        std::getline(pu, line);
        while (std::getline(pu, line)) {
            auto f = Split(line);
            // Marks only vehicles and levels; with up to one upgrade a run, the upgrades would
            // crowd the chart. rfind with position 0 tests whether the text starts with "upgrade".
            if (f.size() >= 3 && f[2].rfind("upgrade", 0) != 0) marks.push_back({std::stof(f[0]), f[2]});
        }
        LineChart((out / "progression.png").string(), "A new player's progression (casual runs)",
                  {held, earned}, marks, "run", "coins (log)");
    }
    // Status 1 means that a child failed or that runs are missing; the reports have been written
    // by then. Status 2 is used for wrong arguments and trace setup errors.
    return failed ? 1 : 0;
}
