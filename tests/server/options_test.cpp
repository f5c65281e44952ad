// The server's command line: what each form sets, what it refuses, and the usage printed from the
// option table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/options.h"

using namespace rov::cloud;

namespace {

TEST(CloudOptions, EachFormSetsItsFieldOrIsRefusedWithItsReason) {
    struct Case {
        std::vector<std::string> args;
        // For an IPv6 address the brackets belong to the argument only: "[::1]:9000" must give the
        // host "::1" and the port 9000.
        std::string host;
        // The table pins both ends of the range: port 0 is accepted as given, while 65536, one
        // above the largest 16-bit port, is refused.
        int port;
        std::string db, config;
        // The --help row ends in "--bogus" and still expects no error, so parsing has to stop at
        // --help. The --db value before it is kept.
        bool help;
        const char* error;  // a part of the refusal, or null
    } cases[] = {
        {{}, "127.0.0.1", 8787, "sqlite:rovanta-cloud.sqlite", "", false, nullptr},
        {{"--listen", "0.0.0.0:0", "--db", "sqlite:x.db", "--config", "c.json"},
         "0.0.0.0",
         0,
         "sqlite:x.db",
         "c.json",
         false,
         nullptr},
        {{"--listen", "[::1]:9000"}, "::1", 9000, "sqlite:rovanta-cloud.sqlite", "", false, nullptr},
        {{"--db", "postgresql://u@h/db", "--help", "--bogus"},
         "127.0.0.1",
         8787,
         "postgresql://u@h/db",
         "",
         true,
         nullptr},
        {{"--listen", "127.0.0.1"}, "", 0, "", "", false, "--listen needs HOST:PORT"},
        {{"--listen", "127.0.0.1:65536"}, "", 0, "", "", false, "--listen"},
        {{"--listen", ":80"}, "", 0, "", "", false, "--listen"},
        {{"--listen"}, "", 0, "", "", false, "--listen"},
        {{"--db"}, "", 0, "", "", false, "--db needs a value"},
        {{"--db", ""}, "", 0, "", "", false, "--db needs a value"},
        {{"--config"}, "", 0, "", "", false, "--config needs a file"},
        {{"--fast"}, "", 0, "", "", false, "unknown argument '--fast'"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        ParsedOptions r = ParseOptions(c.args);
        // Refusals are matched by a part of their text, and the fields are then skipped. The empty
        // host and port 0 in those rows are therefore fillers, not expected values.
        if (c.error) {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
            continue;
        }
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.options.host, c.host);
        EXPECT_EQ(r.options.port, c.port);
        EXPECT_EQ(r.options.db, c.db);
        EXPECT_EQ(r.options.configPath, c.config);
        EXPECT_EQ(r.options.help, c.help);
    }
}

TEST(CloudOptions, TheUsageListsEveryOptionOfTheTable) {
    const std::string& usage = Usage();
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // usage begins with this text.
    EXPECT_EQ(usage.rfind("usage: rovanta-cloud [", 0), 0u) << usage;
    for (const OptionHelp& o : OptionDescriptions()) {
        // The opening bracket is part of the search, so a flag that appears only inside some help
        // text does not count as listed.
        EXPECT_NE(usage.find(std::string("[") + o.flag), std::string::npos) << o.flag;
        EXPECT_NE(usage.find(o.help), std::string::npos) << o.flag;
    }
}

}  // namespace
