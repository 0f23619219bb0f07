/*
 * Stores users' derived keys in an SQLite registry and checks passwords against them. setPassword
 * derives a key with a fresh setting, and isRightPassword derives again with the stored key as the
 * setting, which contains the method and the salt. An empty key stands for a failure, and both
 * functions test for it.
 */
#include "registry.h"

#include <crypt.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

constexpr size_t kLongestName = 8;

constexpr const char* kSchema = R"(
    CREATE TABLE IF NOT EXISTS users (name TEXT PRIMARY KEY, derived_key TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS packages (
        database TEXT, creator TEXT, name TEXT, token TEXT, bound_by TEXT, sections INTEGER,
        isolation TEXT, PRIMARY KEY (database, creator, name)))";

/// The system's preferred method with a fresh salt.
std::string newSetting() {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    return crypt_gensalt_rn(nullptr, 0, nullptr, 0, setting, sizeof setting) ? setting : "";
}

/// Empty after a failure.
std::string deriveKey(const std::string& password, const std::string& setting) {
    // crypt_rn reads up to the first zero byte, so "ab\0cd" would otherwise get the same key as
    // "ab".
    if (password.find('\0') != std::string::npos) return "";
    // The work area takes many kilobytes and so goes on the heap; make_unique also zeroes it.
    auto work = std::make_unique<crypt_data>();
    const char* key = crypt_rn(password.c_str(), setting.c_str(), work.get(), sizeof *work);
    return key ? key : "";
}

}  // namespace

bool isValidName(std::string_view name) {
    // Without dots and slashes, a name cannot lead databasePath out of the directory.
    auto allowed = [](char c) { return (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_'; };
    return !name.empty() && name.size() <= kLongestName &&
           std::all_of(name.begin(), name.end(), allowed);
}

std::string databasePath(const std::string& directory, const std::string& name) {
    return directory + "/" + name + ".db";
}

Database openRegistry(const std::string& directory) {
    // The result is not examined, since the directory usually exists; if it is still missing,
    // opening the registry fails.
    mkdir(directory.c_str(), S_IRWXU);
    Database registry = openDatabase(directory + "/registry.sqlite", true);
    if (!registry ||
        sqlite3_exec(registry.get(), kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return nullptr;
    }
    return registry;
}

Outcome setPassword(sqlite3* registry, const std::string& user, const std::string& password) {
    std::string key = deriveKey(password, newSetting());
    if (key.empty()) return {sqlcode::kEngineFailure, "no key can be derived from this password"};
    // The name is the primary key, so a second password replaces the first.
    return execute(registry, "REPLACE INTO users VALUES (?, ?)", {user, key});
}

bool isRightPassword(sqlite3* registry, const std::string& user, const std::string& password) {
    Query lookup(registry, "SELECT derived_key FROM users WHERE name = ?", {user});
    bool known = lookup.next();
    // An unknown user costs the same time as a known one.
    std::string stored = known ? lookup.text(0) : newSetting();
    std::string derived = deriveKey(password, stored);
    return known && !derived.empty() && derived == stored;
}
