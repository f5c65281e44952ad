#pragma once
// The first checks of every authored JSON data file: the text is one object and names no field
// the reader does not know (a misspelt field would otherwise be ignored without a word).
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace rov {

// The object, or none with `error` set to "<path>: ..." naming the problem.
inline std::optional<nlohmann::json> ParseJsonObject(const std::string& path, const std::string& text,
                                                     std::initializer_list<std::string_view> knownFields,
                                                     std::string& error) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = path + ": not a JSON object";
        return std::nullopt;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (std::string_view f : knownFields) known = known || it.key() == f;
        if (!known) {
            error = path + ": field '" + it.key() + "' is not known";
            return std::nullopt;
        }
    }
    return j;
}

}  // namespace rov
