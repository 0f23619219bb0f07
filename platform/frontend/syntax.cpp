// A form is walked once; an optional group that does not match is simply skipped.
#include "syntax.h"

#include <algorithm>
#include <cctype>

#include "common/text.h"

namespace {

bool matchWord(std::string_view alternatives, std::string_view& command, Words& words) {
    std::string_view rest = trim(command, kBlanks);
    std::string_view word = takeWord(command);
    while (!word.empty() && !alternatives.empty()) {
        std::string_view key = slice(alternatives, 0, alternatives.find('|'));
        alternatives = slice(alternatives, key.size() + 1);
        if (key.ends_with("...")) {
            key = trimRight(key, ".");
            word = rest;
            command = {};
        }
        bool isValue = upperAscii(key[0]) != key[0];
        if (isValue || equalsIgnoringCase(key, word)) {
            words.found[key] = word;
            return true;
        }
    }
    return false;
}

bool matchAll(std::string_view form, std::string_view& command, Words& words) {
    while (!(form = trim(form)).empty()) {
        if (!form.starts_with('[')) {
            if (!matchWord(takeWord(form), command, words)) return false;
            continue;
        }
        size_t end = form.find(']');
        std::string_view rest = command;
        Words more = words;
        if (matchAll(slice(form, 1, end - 1), rest, more)) {
            command = rest;
            words = more;
        }
        form = slice(form, end + 1);
    }
    return true;
}

/// Takes a word, a comment, something in quotes or else one character off a statement.
std::string_view takeSqlToken(std::string_view& text) {
    constexpr std::string_view kEnclosures[][2] = {{"--", "\n"}, {"/*", "*/"}, {"'", "'"},
                                                   {"\"", "\""}, {"`", "`"},   {"[", "]"}};
    auto isInWord = [](uint8_t c) { return isalnum(c) || c == '_' || !isascii(c); };
    size_t length = std::find_if_not(text.begin(), text.end(), isInWord) - text.begin();
    for (const auto& [opening, closing] : kEnclosures) {
        if (!text.starts_with(opening)) continue;
        length = std::min(text.find(closing, opening.size()), text.size()) + closing.size();
    }
    std::string_view token = slice(text, 0, std::max<size_t>(length, 1));
    text.remove_prefix(token.size());
    return token;
}

}  // namespace

std::optional<Words> match(std::string_view form, std::string_view command) {
    Words words;
    if (!matchAll(form, command, words) || !trim(command, kBlanks).empty()) return std::nullopt;
    return words;
}

std::string_view takeWord(std::string_view& text) {
    text = trim(text, kBlanks);
    size_t length = 0;
    for (bool quoted = false; length < text.size(); ++length) {
        if (text[length] == '"') quoted = !quoted;
        if (!quoted && kBlanks.find(text[length]) != std::string_view::npos) break;
    }
    std::string_view word = slice(text, 0, length);
    text = slice(text, length);
    return word;
}

std::string verbOf(std::string_view statement) {
    bool behindWith = false;
    char before = ' ';
    for (int depth = 0; !statement.empty();) {
        std::string_view token = takeSqlToken(statement);
        if (isspace(static_cast<uint8_t>(token[0])) || token.starts_with("--") ||
            token.starts_with("/*")) {
            continue;
        }
        std::string word = nameOf(token);
        behindWith |= word == "WITH";
        // In a WITH clause, only a comma or AS follows a closing parenthesis.
        if (!behindWith || (depth == 0 && before == ')' && word != "," && word != "AS")) {
            return word;
        }
        depth += (token == "(") - (token == ")");
        before = token[0];
    }
    return "";
}

std::string nameOf(std::string_view identifier) {
    std::string name;
    bool quoted = false;
    for (size_t i = 0; i < identifier.size(); ++i) {
        if (identifier[i] != '"') {
            name += quoted ? identifier[i] : upperAscii(identifier[i]);
            continue;
        }
        if (!quoted && i > 0 && identifier[i - 1] == '"') name += '"';
        quoted = !quoted;
    }
    return name;
}
