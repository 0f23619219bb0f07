#include "dialect.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace {

/// The cursor of section 12 is SQLCUR12.
constexpr std::string_view kCursorPrefix = "SQLCUR";

struct Token {
    std::string_view gap;  ///< the blanks and comments before it
    std::string text;
    int depth;  ///< of parentheses

    bool is(std::string_view word) const { return equalsIgnoringCase(text, word); }
    bool isOneOf(Parameters words) const {
        return std::any_of(words.begin(), words.end(), [&](auto word) { return is(word); });
    }
};
using Tokens = std::vector<Token>;

bool isWordCharacter(uint8_t c) { return isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

/// The position behind the next `closing` from `start` on, or else the end.
size_t behind(std::string_view text, size_t start, std::string_view closing) {
    size_t found = text.find(closing, start);
    return found == std::string_view::npos ? text.size() : found + closing.size();
}

size_t gapLength(std::string_view text) {
    for (size_t length = 0;;) {
        std::string_view rest = text.substr(length);
        if (rest.starts_with("--")) {
            length = behind(text, length, "\n");
        } else if (rest.starts_with("/*")) {
            length = behind(text, length + 2, "*/");
        } else if (!rest.empty() && isspace(static_cast<uint8_t>(rest[0]))) {
            ++length;
        } else {
            return length;
        }
    }
}

size_t tokenLength(std::string_view text) {
    char first = text[0];
    if (first == '[') return behind(text, 1, "]");
    size_t length = 0;
    if (first == '\'' || first == '"' || first == '`') {
        // A doubled quote continues the token.
        while (length < text.size() && text[length] == first) {
            length = behind(text, length + 1, {&first, 1});
        }
        return length;
    }
    while (length < text.size() && isWordCharacter(text[length])) ++length;
    return std::max<size_t>(length, 1);
}

Tokens tokenize(std::string_view text) {
    Tokens tokens;
    for (int depth = 0;;) {
        std::string_view gap = text.substr(0, gapLength(text));
        text.remove_prefix(gap.size());
        if (text.empty()) return tokens;
        std::string_view token = text.substr(0, tokenLength(text));
        text.remove_prefix(token.size());
        depth -= token == ")";
        tokens.push_back({gap, std::string(token), depth});
        depth += token == "(";
    }
}

/// Where the words first stand in a row outside all parentheses; the end when they do not.
Tokens::iterator findWords(Tokens& tokens, Parameters words) {
    return std::search(
        tokens.begin(), tokens.end(), words.begin(), words.end(),
        [](const Token& token, auto word) { return token.depth == 0 && token.is(word); });
}

Outcome addRowIds(Tokens& tokens) {
    auto from = findWords(tokens, {"FROM"});
    bool mergesRows = from == tokens.end();
    for (auto token = tokens.begin(); token != tokens.end(); ++token) {
        mergesRows |= token->depth == 0 &&
                      token->isOneOf({"DISTINCT", "GROUP", "UNION", "INTERSECT", "EXCEPT"});
        mergesRows |=
            token < from && from != tokens.end() && token[1].is("(") &&
            token->isOneOf({"COUNT", "SUM", "TOTAL", "AVG", "MIN", "MAX", "GROUP_CONCAT"});
    }
    if (mergesRows) return {sqlcode::kBadStatement, "the rows of this query cannot be updated"};

    // The rows are chosen before the first is changed, or a changed one might come again.
    from->text.insert(0, ", _rowid_ ");
    tokens.front().text.insert(0, "WITH vek_rows AS MATERIALIZED (");
    tokens.back().text += ") SELECT * FROM vek_rows";
    return {};
}

Outcome replaceCurrentOf(Tokens& tokens, Translation& result) {
    auto where = findWords(tokens, {"WHERE", "CURRENT", "OF"});
    if (where == tokens.end()) return {};
    std::string cursor = upperCase(tokens.back().text);
    std::string_view digits = slice(cursor, kCursorPrefix.size());
    uint16_t section = 0;
    if (tokens.end() - where != 4 || !cursor.starts_with(kCursorPrefix) ||
        std::from_chars(digits.begin(), digits.end(), section).ptr != digits.end()) {
        return {sqlcode::kBadStatement, "no such cursor: " + cursor};
    }
    result.positionedOn = section;
    where->text += " _rowid_ = ?1";
    tokens.erase(where + 1, tokens.end());
    return {};
}

/// The engine stores the text of a definition, and could not open the database for another user
/// if that text named this one's schema.
void replaceOwnSchema(Tokens& tokens, std::string_view user) {
    for (size_t i = 1; i + 1 < tokens.size(); ++i) {
        bool qualifies = tokens[i + 1].is(".") && !tokens[i - 1].is(".");
        if (qualifies && equalsIgnoringCase(trim(tokens[i].text, "\"'`[]"), user)) {
            tokens[i].text = " main";
        }
    }
}

std::string unquoted(const std::string& token) {
    if (!token.starts_with('"')) return token;
    std::string name;
    for (size_t i = 1; i + 1 < token.size(); i += token[i] == '"' ? 2 : 1) name += token[i];
    return name;
}

}  // namespace

Outcome translate(std::string_view text, std::string_view user, Translation& result) {
    Tokens tokens = tokenize(text);
    while (!tokens.empty() && tokens.back().is(";")) tokens.pop_back();
    if (tokens.empty()) return {sqlcode::kBadStatement, "it is empty"};
    result.verb = upperCase(tokens.front().text);

    for (size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i].is("USER") && !tokens[i - 1].is(".")) tokens[i].text = "USER()";
    }
    if (tokens.front().isOneOf({"CREATE", "ALTER"})) replaceOwnSchema(tokens, user);
    Outcome outcome = replaceCurrentOf(tokens, result);
    if (tokens.front().isOneOf({"SELECT", "WITH", "VALUES"})) {
        auto forUpdate = findWords(tokens, {"FOR", "UPDATE"});
        result.forUpdate = forUpdate != tokens.end();
        tokens.erase(std::min({forUpdate, findWords(tokens, {"FOR", "READ", "ONLY"}),
                               findWords(tokens, {"FOR", "FETCH", "ONLY"})}),
                     tokens.end());
        if (result.forUpdate) outcome = addRowIds(tokens);
    }
    for (const Token& token : tokens) result.sql.append(token.gap).append(token.text);
    return outcome;
}

std::optional<TableName> parseTableName(std::string_view text) {
    Tokens tokens = tokenize(text);
    if (tokens.size() == 1) return TableName{"", unquoted(tokens[0].text)};
    if (tokens.size() != 3 || !tokens[1].is(".")) return std::nullopt;
    return TableName{unquoted(tokens[0].text), unquoted(tokens[2].text)};
}
