// The application's configuration file: a few keywords of its own, and any user option.
#include <cstdio>
#include <cstdlib>

#include "api/configuration.h"
#include "common/scope_guard.h"
#include "common/text.h"
#include "services/options/keywords.h"
#include "services/trace.h"
#include "services/words.h"

namespace {

constexpr size_t kLineSize = 255;

struct Reader {
    char line[kLineSize];
    char keyword[kLineSize];
    char token[kOptionLineSize];  // the value that was read last
    const char* rest;             // of the line, after the keyword
    uint32_t lineNumber;
    const char* fileName;
    char* patternFile;  // what INCLEXCL named last
};

int readCompression(Reader& reader) {
    const char* cursor = reader.rest;
    GetToken(cursor, reader.token);
    int value = utilParseToggle(reader.token, toggle::kOn, toggle::kOff);
    if (value == kNotAToggle) return rc::kOptionBadValue;
    options.compression = value;
    return 0;
}

int readDirectoryClass(Reader& reader) {
    const char* cursor = reader.rest;
    GetToken(cursor, reader.token);
    StrUpper(reader.token);
    return poReplaceText(options.dirMcName, reader.token);
}

int patternResult(int code) {
    if (code == rc::kOptionNoMemory) trPrintf(tr::kConfig, "No memory for incl/excl buffer.\n");
    return code;
}

int readInclude(Reader& reader) {
    return patternResult(poAddInclude(reader.rest, reader.token, reader.lineNumber));
}

int readExclude(Reader& reader) { return patternResult(poAddExclude(reader.rest, reader.token)); }

int readPatternFileName(Reader& reader) {
    std::string_view rest = reader.rest;
    std::string_view name = slice(rest, rest.find_first_not_of(kWhiteSpace));
    int code = name.empty() ? 0 : poReplaceText(reader.patternFile, name);
    if (code != 0) trPrintf(tr::kConfig, "No memory to save InclExcl filename\n");
    return code;
}

struct Keyword {
    std::string_view word;
    size_t minimum;
    int (*read)(Reader&);
    bool inPatternFile;
};

// The order decides: INCL is INCLUDE, while I and INCLE are INCLEXCL.
constexpr Keyword kKeywords[] = {
    {"COMPRESSION", 4, readCompression, false},  {"DIRMC", 4, readDirectoryClass, false},
    {"INCLUDE", 2, readInclude, true},           {"EXCLUDE", 2, readExclude, true},
    {"INCLEXCL", 1, readPatternFileName, false},
};

const Keyword* findKeyword(std::string_view word) {
    for (const Keyword& keyword : kKeywords) {
        if (Abbrev(word, keyword.word, keyword.minimum)) return &keyword;
    }
    return nullptr;
}

int applyConfigLine(Reader& reader) {
    const Keyword* keyword = findKeyword(reader.keyword);
    if (keyword && keyword->read(reader) == 0) return 0;
    copyText(reader.token, reader.keyword);
    return poValidateOption(reader.rest, reader.token, reader.lineNumber);
}

int applyPatternLine(Reader& reader) {
    const Keyword* keyword = findKeyword(reader.keyword);
    return keyword && keyword->inPatternFile ? keyword->read(reader) : 0;
}

// Applies the lines up to the first that is refused. A file that cannot be read to its end is as
// bad as a missing one, since statements would be lost.
int readLines(Reader& reader, const char* path, int (*apply)(Reader&), int whenUnreadable) {
    FILE* file = fopen(path, "re");
    if (!file) return whenUnreadable;
    ScopeGuard closeFile([&] { fclose(file); });

    reader.fileName = path;
    for (reader.lineNumber = 1; fgets(reader.line, kLineSize, file); ++reader.lineNumber) {
        reader.line[strcspn(reader.line, "\n")] = '\0';
        reader.rest = reader.line;
        GetToken(reader.rest, reader.keyword);
        StrUpper(reader.keyword);
        if (reader.keyword[0] == '\0' || reader.keyword[0] == '*') continue;
        if (int code = apply(reader)) return code;
    }
    return ferror(file) ? whenUnreadable : 0;
}

int ProcAPIConfigOptions(Reader& reader, const char* path) {
    if (int code = readLines(reader, path, applyConfigLine, VRN_RC_NO_CONFIG_FILE)) return code;
    if (!reader.patternFile) return 0;
    int code = readLines(reader, reader.patternFile, applyPatternLine, VRN_RC_NO_PATTERN_FILE);
    if (code == VRN_RC_NO_PATTERN_FILE) {
        trPrintf(tr::kConfig, "Include/Exclude file '%s' cannot be found.\n", reader.patternFile);
    }
    return code;
}

}  // namespace

int readConfigFile(const char* path) {
    Reader reader{};
    ScopeGuard freeName([&] { free(reader.patternFile); });
    int code = ProcAPIConfigOptions(reader, path);
    if (code == 0) return VRN_RC_OK;
    trPrintf(tr::kApi, "ProcAPIConfigOptions rc = %d\n", TranslateRC(code));
    return reportOption(code, {reader.lineNumber, reader.keyword, reader.line, reader.fileName});
}
