// Compiles message sources into one of the database client's catalogs.
// Usage: vek_catalog_compiler CATALOG SOURCE...
//
// An entry is a number and one or more quoted strings, which may continue on the following lines;
// '#' starts a comment. Strings know the escapes \n, \t, \" and \\, and {n} stands for token n.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "common/text.h"
#include "vek/catalog_format.h"

namespace {

struct Compiler {
    std::map<int32_t, std::string> messages;
    std::string* current = nullptr;

    /// These return what is wrong, or null, and consume what they have read.
    const char* readNumber(std::string_view& line) {
        int32_t number = 0;
        auto [end, error] = std::from_chars(line.begin(), line.end(), number);
        if (error != std::errc()) return "expected a message number or a quoted string";
        line.remove_prefix(end - line.begin());
        if (!trim(line, " \t").starts_with('"')) return "the message has no text";
        auto [entry, isNew] = messages.try_emplace(number);
        current = &entry->second;
        return isNew ? nullptr : "the message number is used twice";
    }

    const char* readString(std::string_view& line) {
        constexpr std::string_view kEscapes = "nt\"\\";
        constexpr std::string_view kEscaped = "\n\t\"\\";
        if (!current) return "a string without a message number";
        for (size_t i = 1; i < line.size(); ++i) {
            if (line[i] == '"') {
                line.remove_prefix(i + 1);
                return nullptr;
            }
            if (line[i] != '\\') {
                *current += line[i];
                continue;
            }
            size_t escape = ++i < line.size() ? kEscapes.find(line[i]) : std::string_view::npos;
            if (escape == std::string_view::npos) return "unknown escape";
            *current += kEscaped[escape];
        }
        return "the string does not end";
    }

    const char* readLine(std::string_view line) {
        while (line = trim(line, " \t"), !line.empty() && line[0] != '#') {
            if (const char* fault = line[0] == '"' ? readString(line) : readNumber(line)) {
                return fault;
            }
        }
        return nullptr;
    }

    bool readFile(const char* path) {
        std::ifstream source(path);
        current = nullptr;
        int lineNumber = 0;
        for (std::string line; std::getline(source, line);) {
            ++lineNumber;
            if (const char* fault = readLine(line)) {
                std::fprintf(stderr, "%s:%d: %s\n", path, lineNumber, fault);
                return false;
            }
        }
        if (!source.eof()) std::perror(path);
        return source.eof();
    }

    bool write(const char* path) const {
        std::ofstream catalog(path, std::ios::binary);
        CatalogHeader header{.count = static_cast<uint32_t>(messages.size())};
        padText(header.magic, kCatalogMagic);
        catalog << asText(bytesOf(header));
        for (const auto& [number, text] : messages) {
            catalog << asText(bytesOf(CatalogEntry{number, static_cast<uint32_t>(text.size())}));
        }
        for (const auto& [number, text] : messages) catalog << text;
        if (!catalog.flush()) std::perror(path);
        return catalog.good();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: vek_catalog_compiler CATALOG SOURCE...\n", stderr);
        return 2;
    }
    Compiler compiler;
    for (int i = 2; i < argc; ++i) {
        if (!compiler.readFile(argv[i])) return 1;
    }
    return compiler.write(argv[1]) ? 0 : 1;
}
