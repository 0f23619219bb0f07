// Matching a command against its form, which is written as the help shows it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

/// The parts of a command that matched: each keyword under itself, each value under its name.
struct Words {
    std::map<std::string_view, std::string_view> found;

    bool has(std::string_view key) const { return found.contains(key); }
    std::string_view operator[](std::string_view key) const {
        return has(key) ? found.at(key) : std::string_view();
    }
};

/// In a form, KEYWORD matches in either case, a lower-case name matches any word, and name... the
/// rest of the command. A|B are alternatives and [ ] enclose what may be left out.
std::optional<Words> match(std::string_view form, std::string_view command);

/// Takes the first word off a text. Blanks within double quotes do not end a word.
std::string_view takeWord(std::string_view& text);

/// The name that an identifier stands for: in upper case, unless it is in double quotes.
std::string nameOf(std::string_view identifier);

/// The word that says what an SQL statement does, in capitals: its first, or the one behind its
/// WITH clause.
std::string verbOf(std::string_view statement);

inline constexpr std::string_view kBlanks = " \t\r\n";
