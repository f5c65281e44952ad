/*
 * Chooses the storage backend from the form of the location string and refuses forms it does not
 * know.
 */
#include <fmt/format.h>

#include "storage.h"

namespace rov::cloud {

std::unique_ptr<Storage> OpenStorage(const std::string& location, std::size_t maxConnections) {
    if (location.rfind("sqlite:", 0) == 0) {
        std::string path = location.substr(7);
        if (path.empty()) throw StorageError("--db sqlite: needs a file path");
        return OpenSqliteStorage(path, maxConnections);
    }
    // Reached only without the sqlite: prefix, so "sqlite:a=b.db" opens a file despite its '='.
    if (location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0 ||
        location.find('=') != std::string::npos)
        return OpenPostgresStorage(location, maxConnections);
    throw StorageError(
        fmt::format("unknown --db form '{}': use sqlite:PATH, postgresql://... or a conninfo", location));
}

}  // namespace rov::cloud
