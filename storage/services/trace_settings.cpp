// The names of the trace classes and test flags, and the lists that switch them.
#include "services/trace_settings.h"

#include <algorithm>
#include <cstdlib>

#include "common/text.h"
#include "messages/services.h"
#include "services/message_output.h"
#include "services/options.h"
#include "services/trace.h"
#include "services/trace_file.h"
#include "services/trace_timing.h"
#include "services/words.h"

TestSetting trTestVec[tr::kTestFlagCount];
bool trCommTraceEnabled;
uint32_t trUpdateSeqNum;

namespace {

// The names in the order of the codes.
// clang-format off
constexpr std::string_view ClassTable[] = {
    "ERROR", "ADMIN", "COMM", "COMMDETAIL", "CONFIG", "DIROPS", "FILEOPS", "GENERAL", "INCR",
    "LINK", "MEMORY", "SESSION", "TXN", "NLS", "COMPRESS", "FS", "ENTER", "MESSAGES", "FILELISTS",
    "TRUSTED", "MEMDETAIL", "AUDIT", "SMSDEBUG", "POLICY", "COMM24", "COMM25", "COMM26", "INSTR",
    "API", "INSTR_CLIENT", "INSTR_VERBOSE", "INSTR_CLIENT_DETAIL", "VERBADMIN", "VERBINFO",
    "TIMESTAMP", "PREFIX", "SESSVERB", "FIOATTRIBS", "WINUAETRAP", "EXIT", "SM", "SMVERBOSE",
    "NTREGISTRY", "DIRDETAIL", "PID"};
constexpr std::string_view TestClassTable[] = {
    "NONE", "NODATA", "BUMPDAYS", "VRTASTOP", "CLIENTSTOP", "RC2FILE", "ENDTXN", "NODETACH"};
// clang-format on
static_assert(std::size(ClassTable) == tr::kClassCount);
static_assert(std::size(TestClassTable) == tr::kTestFlagCount);

struct Aggregate {
    std::string_view name;
    const char* members;
};

constexpr Aggregate AggrTable[] = {
    {"ALLCOMM", "COMM COMM24 COMM25 COMM26"}, {"ALLSESS", "SESSION VERBINFO SESSVERB VERBADMIN"},
    {"ALLFILE", "DIROPS FILEOPS FIOATTRIBS"}, {"ALLBACK", "INCR TXN POLICY"},
    {"ALLPROC", "ALLBACK ALLFILE ALLSESS"},   {"SERVICE", "ALL -NLS -COMMDETAIL"},
};

constexpr tr::Classes kCommunication =
    tr::kComm | tr::kCommDetail | tr::kComm24 | tr::kComm25 | tr::kComm26;
constexpr tr::Class kInstrumentation[] = {tr::kInstr, tr::kInstrClient, tr::kInstrVerbose,
                                          tr::kInstrClientDetail};

bool firstEnable = true;

// The code of a name; -1 when the table lacks it.
int FindSimple(std::span<const std::string_view> table, std::string_view name) {
    auto found = std::find(table.begin(), table.end(), name);
    return found == table.end() ? -1 : static_cast<int>(found - table.begin());
}

const Aggregate* FindAggregate(std::string_view name) {
    for (const Aggregate& aggregate : AggrTable) {
        if (aggregate.name == name) return &aggregate;
    }
    return nullptr;
}

const char* FindClassByCode(size_t code) {
    return code < tr::kClassCount ? ClassTable[code].data() : "UNKNOWN";
}

// Takes the next word of a list in upper case; false at the end.
bool takeWord(const char*& list, std::span<char> word) {
    GetToken(list, word);
    StrUpper(word.data());
    return word[0] != '\0';
}

// The classes that shape a line change only by their own names.
void setAllClasses(bool enable) {
    for (size_t code = 0; code < tr::kClassCount; ++code) {
        if (code != tr::kTimestamp && code != tr::kPrefix) Trace[code] = enable;
    }
    for (tr::Class code : kInstrumentation) Trace[code] = 0;
}

bool resolveList(const char* list, bool enable);

bool ResolveName(std::string_view name, bool enable) {
    if (name.starts_with('-')) {
        name.remove_prefix(1);
        enable = false;
    }
    if (name == "ALL") {
        setAllClasses(enable);
        return true;
    }
    if (const Aggregate* aggregate = FindAggregate(name)) {
        return resolveList(aggregate->members, enable);
    }
    int code = FindSimple(ClassTable, name);
    if (code < 0) {
        nlprintf(msg::kTraceClassUnknown, name);
        return false;
    }
    Trace[code] = enable;
    return true;
}

bool resolveList(const char* list, bool enable) {
    for (char name[kOptionLineSize]; takeWord(list, name);) {
        if (!ResolveName(name, enable)) return false;
    }
    return true;
}

void noteChangedClasses() {
    trCommTraceEnabled = tracing(kCommunication);
    ++trUpdateSeqNum;
}

}  // namespace

int trEnable(const char* list) {
    if (firstEnable) Trace[tr::kTimestamp] = Trace[tr::kPrefix] = 1;
    firstEnable = false;
    bool known = resolveList(list, true);
    noteChangedClasses();
    return known ? 0 : -1;
}

void trReset() {
    setAllClasses(false);
    closeTraceFile();
    options.traceMax = 0;
    noteChangedClasses();
}

void trForget() {
    trReset();
    std::fill(std::begin(Trace), std::end(Trace), 0);
    firstEnable = true;
    trProcTestFlags("");
    trForgetTiming();
}

int trProcTestFlags(const char* list) {
    std::fill(std::begin(trTestVec), std::end(trTestVec), TestSetting{});
    ++trUpdateSeqNum;
    for (char name[kOptionLineSize]; takeWord(list, name);) {
        TestSetting setting{.on = true};
        if (char* colon = strchr(name, ':')) {
            *colon = '\0';
            setting.value = strtol(colon + 1, nullptr, 10);
        }
        if (strcmp(name, "ALL") == 0) {
            std::fill(trTestVec + tr::kNoData, std::end(trTestVec), setting);
        } else if (int flag = FindSimple(TestClassTable, name); flag >= 0) {
            trTestVec[flag] = setting;
        } else {
            fprintf(stderr, "Trace flag: '%s' not a valid trace flag\n", name);
            return -1;
        }
    }
    return 0;
}

void trQuery() {
    if (!isTraceFileOpen()) return;
    KeptErrno kept;
    OutTSTrMessage(nlmessage(msg::kTraceClassesHeading));
    bool listedOne = false;
    for (size_t code = 0; code < tr::kClassCount; ++code) {
        if (!Trace[code]) continue;
        trPrint(listedOne ? ", %s" : "\n  %s", FindClassByCode(code));
        listedOne = true;
    }
    if (!listedOne) {
        trNlsPrintf(tr::kAlways, msg::kTraceNoClasses);
        return;
    }
    OutTrMessage("\n");
    OutTrMessage("\n");
    trNlsPrintf(tr::kAlways, msg::kTraceFileName, trName);
}
