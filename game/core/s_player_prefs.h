#pragma once
// The only way the game reads and writes its saved progress: integers, floats and texts under
// readable logical keys ("BRONZE"), stored in the engine's settings store under a hashed name
// (MD5 of the key, the build's secret and the device id, so entries do not carry over to
// another device) with the value's text enciphered (UTF-16LE, DES-CBC with PKCS #7 padding,
// Base64). This format is what every saved progress depends on: changing any step makes
// earlier progress unreadable.
//
// A stored value that cannot be decoded, deciphered or parsed reads as the default, with an
// error in the log naming the logical key; the damaged entry stays untouched. When the game
// writes that key again, a text that cannot be deciphered is first kept aside under the stored
// name + ".undecipherable" (with a warning), so nothing saved is ever lost.
//
// A write never fails the game: one the disk refuses (full) is kept in memory for the session,
// with one warning, and saved with everything else owed once there is room (see SettingsStore).
#include <string>

namespace game {

class SPlayerPrefs {
public:
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Every write is already on disk (or owed, see above); this folds the store's log into its
    // file (see SettingsStore::save). Never throws.
    static void Save();

    // The stored name of a logical key on this device (tests and tools look entries up).
    static std::string storedName(const std::string& key) { return md5(key); }

private:
    static std::string md5(const std::string& text);
    static std::string encrypt(const std::string& text);
    // False when the text is not one of our enciphered values.
    static bool decrypt(const std::string& text, std::string& out);
    // The deciphered text of a key that exists; false (logged) when it is damaged.
    static bool readText(const std::string& key, std::string& out);
};

}  // namespace game
