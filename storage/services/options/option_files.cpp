// Reading the three option files: which lines reach the keyword table, and as what source.
#include "services/options/option_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/text.h"
#include "messages/options.h"
#include "services/error_log.h"
#include "services/options/value_rules.h"
#include "services/return_codes.h"
#include "services/trace.h"
#include "services/words.h"

namespace {

constexpr char kDefaultUserFile[] = "/usr/varn/vrn.opt";
constexpr char kSystemFileName[] = "vrn.sys";

// These outlive a reading, for the caller's message.
char lineBuf[kOptionLineSize];
char token[kOptionLineSize];
char systemFilePath[sizeof options.installDir + sizeof kSystemFileName];

// An options file, read statement by statement. It keeps the caller's place up to date.
class OptionFile {
public:
    OptionFile(const char* name, Message<Text> unreadable, OptionPlace& place)
        : file_(fopen(name, "re")), unreadable_(unreadable), place_(place) {
        lineBuf[0] = token[0] = '\0';
        place = {0, token, lineBuf, name};
    }
    OptionFile(const OptionFile&) = delete;
    ~OptionFile() {
        if (file_) fclose(file_);
    }

    /// Moves to the next line that is neither empty nor a comment, and leaves its keyword in
    /// `token`.
    bool next() {
        while (file_ && fgets(lineBuf, sizeof lineBuf, file_)) {
            lineBuf[strcspn(lineBuf, "\n")] = '\0';
            value_ = {lineBuf, token, ++place_.lineNumber};
            rule::nextToken(value_, rule::kUpper);
            if (token[0] != '\0' && token[0] != '*') return true;
        }
        return false;
    }

    /// Why next() found no more: 0 at the end of the file, else rc::kOptionFileUnreadable.
    int endResult() const {
        if (file_ && !ferror(file_)) return rc::kOk;
        trNlsPrintf(tr::kConfig, unreadable_, place_.fileName);
        return rc::kOptionFileUnreadable;
    }

    void restart() {
        if (file_) rewind(file_);
        place_.lineNumber = 0;
    }

    int read(const ValueRule& rule) { return rule.read(value_, rule); }
    int validate() const { return poValidateOption(value_.rest, token, value_.lineNumber); }

private:
    FILE* file_;
    Message<Text> unreadable_;
    OptionPlace& place_;
    OptionValue value_{};
};

bool opensStanza() { return Abbrev(token, "SERVERNAME", 2); }

// Applies the statements up to the end of the file or, in the system file, of the stanza.
int applyStatements(OptionFile& file) {
    while (file.next()) {
        if (ValidMode == OptionSource::systemFile && opensStanza()) return rc::kOk;
        if (int result = file.validate()) return result;
    }
    return file.endResult();
}

void listOptions(Message<> heading) {
    if (!tracing(tr::kConfig)) return;
    trNlsPrintf(tr::kConfig, heading);
    poDisplay();
}

void useHostNameAsNode() {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    copyText(options.nodeName, host);
    StrUpper(options.nodeName);
}

int poProcOptions(const char* chosenFile, OptionPlace& place) {
    poSetDefaults();
    gotAllLocal = refreshLocal = false;
    listOptions(msg::kDefaultOptions);
    useHostNameAsNode();

    if (chosenFile) trNlsPrintf(tr::kConfig, msg::kConfigVariable, chosenFile);
    OptionFile file(chosenFile ? chosenFile : kDefaultUserFile, msg::kUserFileUnreadable, place);
    if (int result = applyStatements(file)) return result;
    listOptions(msg::kAfterUserFile);
    return rc::kOk;
}

// Settles the server names at the first line after the global section.
int chooseServers(OptionFile& file) {
    if (!opensStanza()) return rc::kOptionUnknownKeyword;
    if (options.serverName[0] == '\0') copyText(options.serverName, options.defaultServer);
    if (options.migrateServer[0] == '\0') copyText(options.migrateServer, options.defaultServer);
    if (options.migrateServer[0] != '\0') return rc::kOk;
    return file.read(rule::text(options.migrateServer, rule::kUpper));
}

int readGlobalSection(OptionFile& file) {
    while (file.next()) {
        const Keyword* keyword = findKeyword(kGlobalKeywords, token);
        if (!keyword) return chooseServers(file);
        if (int result = file.read(keyword->rule)) return result;
    }
    return file.endResult();
}

// Moves to the stanza of the chosen server or, when none is chosen, to the first.
int findStanza(OptionFile& file) {
    file.restart();
    while (file.next()) {
        if (!opensStanza()) continue;
        char name[sizeof options.serverName] = {};
        if (int result = file.read(rule::text(name, rule::kUpper))) return result;
        if (options.serverName[0] == '\0') copyText(options.serverName, name);
        if (fieldText(name) == options.serverName) return rc::kOk;
    }
    if (int result = file.endResult()) return result;
    copyText(token, options.serverName);
    return rc::kOptionNoServerStanza;
}

int readSystemFile(OptionPlace& place) {
    Build_Full_Name(options.installDir, kSystemFileName, "/", systemFilePath);
    ValidMode = OptionSource::systemFile;
    OptionFile file(systemFilePath, msg::kSystemFileUnreadable, place);
    if (int result = readGlobalSection(file)) return result;
    if (int result = findStanza(file)) return result;
    if (int result = applyStatements(file)) return result;
    return options.tcpServerAddress[0] == '\0' ? rc::kOptionNoServerAddress : rc::kOk;
}

int readInclExclFile(OptionPlace& place) {
    char* name = options.inclExclFile;
    if (!name) return rc::kOk;
    if (std::string_view(name).ends_with('\n')) name[strlen(name) - 1] = '\0';
    ValidMode = OptionSource::inclExclFile;
    OptionFile file(name, msg::kInclExclFileUnreadable, place);
    return applyStatements(file);
}

int completeDomain() {
    if (options.domainList && !gotAllLocal) return rc::kOk;
    int result = GetLocalFS();
    refreshLocal = true;
    return result;
}

}  // namespace

int poProcUserOptions(OptionPlace& place) {
    ValidMode = OptionSource::userFile;
    const char* chosenFile = getenv("VRNI_CONFIG");
    int result = poProcOptions(chosenFile, place);
    return result == rc::kOptionFileUnreadable && !chosenFile ? rc::kOk : result;
}

int poProcSysOptions(OptionPlace& place) {
    logRetentionSettled = true;  // only the user's options and those of the API may set it
    if (int result = readSystemFile(place)) return result;
    if (int result = readInclExclFile(place)) return result;
    if (int result = completeDomain()) return result;
    listOptions(msg::kAfterSystemFile);
    ValidMode = OptionSource::userFile;
    return rc::kOk;
}
