#pragma once
// The command line of rovanta-cloud: one table of options, from which --help and every error's
// usage line are printed.
#include <string>
#include <vector>

namespace rov::cloud {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8787;  // 0 picks a free port
    std::string db = "sqlite:rovanta-cloud.sqlite";
    std::string configPath;
    bool help = false;
};

struct OptionHelp {
    const char* flag;
    const char* value;  // the shape of its value, "" for a switch
    const char* help;
};
const std::vector<OptionHelp>& OptionDescriptions();
// "usage: rovanta-cloud [...]" and one line per option.
const std::string& Usage();

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line is fine
};
// The arguments after the program name.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

}  // namespace rov::cloud
