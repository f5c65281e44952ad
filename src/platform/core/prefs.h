#pragma once
// Persistent int / float / string preferences in one JSON file, rewritten atomically on every
// change. A file that cannot be read as preferences is moved aside and defaults are used.
#include <string>

namespace rov {

class Prefs {
  public:
    // Where the preferences live; the default is persistentDataPath/prefs.json. Loads at once.
    static void Open(const std::string& filePath);
    static const std::string& path();
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes now; false (and one log line) when the file cannot be written.
    static bool Save();
    // Forgets the loaded state (tests simulate a restart with Close then Open).
    static void Close();
};

}  // namespace rov
