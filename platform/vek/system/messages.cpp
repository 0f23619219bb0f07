// Message catalogs, and the filling of their texts with tokens.
#include "vek/messages.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "system/locations.h"
#include "vek/catalog_format.h"
#include "vek/results.h"

namespace {

using Catalog = std::map<int32_t, std::string>;
using Tokens = std::vector<std::string>;

/// The latest prepared message, whose tokens may be longer than its area can hold.
struct Prepared {
    sqlca ca;
    Tokens tokens;
};
Prepared latest;

/// A catalog that is missing or damaged has no messages.
Catalog loadCatalog(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string content(std::istreambuf_iterator<char>(file), {});
    ByteReader reader(asBytes(content));
    auto header = reader.read<CatalogHeader>();
    if (fieldText(header.magic) != kCatalogMagic) return {};
    if (header.count > reader.remaining() / sizeof(CatalogEntry)) return {};

    Catalog catalog;
    ByteReader entries(reader.take(header.count * sizeof(CatalogEntry)));
    while (entries.remaining() > 0) {
        auto entry = entries.read<CatalogEntry>();
        catalog[entry.number] = asText(reader.take(entry.length));
    }
    return reader.ok() ? catalog : Catalog();
}

const Catalog& catalogNamed(const char* name) {
    static std::map<std::string, Catalog> loaded;
    auto [entry, isNew] = loaded.try_emplace(name);
    if (isNew) {
        const char* chosen = getenv("VEK_MESSAGES");
        std::string directory = chosen ? fromStartDirectory(chosen) : besideLibrary("../share/vek");
        entry->second = loadCatalog(directory + "/" + name);
    }
    return entry->second;
}

Tokens tokensOf(const sqlca& ca) {
    if (ca.sqlcode == latest.ca.sqlcode && ca.sqlerrml == latest.ca.sqlerrml &&
        memcmp(ca.sqlerrmc, latest.ca.sqlerrmc, sizeof ca.sqlerrmc) == 0) {
        return latest.tokens;
    }
    Tokens tokens;
    for (int covered = 0; covered < std::min<int>(ca.sqlerrml, sizeof ca.sqlerrmc);) {
        tokens.emplace_back(sqlcaToken(ca, tokens.size()));
        covered += tokens.back().size() + 1;
    }
    return tokens;
}

/// Replaces each "{n}" by token n, or by nothing when there are fewer.
std::string fill(std::string_view pattern, const Tokens& tokens) {
    std::string text;
    for (const char* next = pattern.begin(); next != pattern.end(); ++next) {
        size_t number = 0;
        const char* end =
            *next == '{' ? std::from_chars(next + 1, pattern.end(), number).ptr : next;
        if (number == 0 || end == pattern.end() || *end != '}') {
            text += *next;
            continue;
        }
        if (number <= tokens.size()) text += fieldText(tokens[number - 1]);
        next = end;
    }
    return text;
}

std::string describeUnknown(int32_t number, const char* catalog, const Tokens& tokens) {
    std::string text = "Message " + std::to_string(number) + " has no text in " + catalog + ".";
    for (const std::string& token : tokens) text.append(" \"").append(fieldText(token)) += '"';
    return text + "\n";
}

void breakLines(std::string& text, size_t width) {
    size_t lineStart = 0;
    size_t lastBlank = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') lastBlank = i;
        if (text[i] == '\n') {
            lineStart = i + 1;
        } else if (i - lineStart >= width && lastBlank > lineStart) {
            text[lastBlank] = '\n';
            lineStart = lastBlank + 1;
        }
    }
}

}  // namespace

int sqlage_prepare_sqlca(sqlca* ca, int tokenCount, int32_t message, const sqlags_string* tokens) {
    if (tokenCount < 0) return sqlo::kBadArgument;
    latest.tokens.clear();
    std::string joined;
    for (const sqlags_string& token : std::span(tokens, tokenCount)) {
        if (!latest.tokens.empty()) joined += kTokenSeparator;
        joined += latest.tokens.emplace_back(std::string_view(token.text, token.length));
    }
    padText(ca->sqlcaid, "SQLCA");
    ca->sqlcabc = sizeof *ca;
    ca->sqlcode = message;
    ca->sqlerrml = std::min(joined.size(), sizeof ca->sqlerrmc);
    padText(ca->sqlerrmc, joined);
    latest.ca = *ca;
    return 0;
}

int sqlaintp_api(char* text, int size, int width, const char* catalog, const sqlca* ca) {
    if (size <= 0) return sqlo::kBadArgument;
    const Catalog& messages = catalogNamed(catalog);
    auto entry = messages.find(ca->sqlcode);
    bool known = entry != messages.end();

    std::string message = known ? fill(entry->second, tokensOf(*ca))
                                : describeUnknown(ca->sqlcode, catalog, tokensOf(*ca));
    if (width > 0) breakLines(message, width);
    copyText({text, static_cast<size_t>(size)}, message);
    return known ? static_cast<int>(strlen(text)) : sqlo::kNotFound;
}
