/*
 * Stands in for the client library's functions at link level: the back end calls them as usual,
 * and each call is recorded as text and answered from the shared `library` object. Most of the
 * functions pass their arguments to called(), which logs them, writes a SQLCODE to the caller's
 * sqlca and then runs a script if the test set one. Tests set outcomes and scripts before a
 * command and compare `statements.log` afterwards. The test class resets that shared state before
 * and after each test, so nothing carries over to the next one.
 */
#include "admin_double.h"

#include <sstream>
#include <type_traits>

#include "support/files.h"
#include "support/process.h"
#include "vek/admin_client.h"
#include "vek/admin_config.h"
#include "vek/admin_databases.h"
#include "vek/admin_history.h"
#include "vek/admin_recovery.h"
#include "vek/admin_statistics.h"
#include "vek/admin_tables.h"
#include "vek/admin_tablespaces.h"
#include "vek/memory.h"
#include "vek/monitor.h"
#include "vek/trace.h"

namespace {

// Turns an address into text that is the same on each run, so that logs can be compared with fixed
// strings.
std::string describe(const void* address) {
    if (address == nullptr) return "0";
    if (address == &commandSqlca()) return "ca";
    // The subtraction is unsigned, so an address below the parameter area wraps to a huge offset.
    // The single comparison below therefore rejects addresses on both sides, and the text stays
    // "*". An address 28 bytes into the area gives "P+1c".
    size_t offset =
        reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(clpbGlob.cmdcb.parm);
    char text[16] = "*";
    if (offset < kParameterAreaSize) TextWriter(text).format("P+%zx", offset);
    return text;
}

// Takes the arguments that are not pointers, whatever their width. A char also comes here and
// shows as its code, so 'A' is logged as 65. Both overloads must stand before Recorder, whose
// template finds them by ordinary lookup.
std::string describe(int64_t number) { return std::to_string(number); }

// Each queued code serves one call. With {-5, 0} queued for a name, the first call gets -5, the
// second 0, and later ones what otherOutcome() returns. Looking up an unknown name adds an empty
// queue, which behaves like a used-up one.
int32_t nextOutcome(const std::string& name) {
    std::deque<int32_t>& codes = library.outcomes[name];
    if (codes.empty()) return library.otherOutcome();
    int32_t code = codes.front();
    codes.pop_front();
    return code;
}

/// Collects the arguments of a call.
struct Recorder {
    LibraryCall call;
    std::string line;
    // Found by its type, since its position differs between functions: last in many, first in the
    // sqlb calls, in the middle of sqlarbnd. finish() writes through it without a check, so a
    // function that uses called() needs a sqlca* parameter and a caller that passes a real one.
    sqlca* outcome = nullptr;

    template <typename T>
    void add(T argument) {
        if constexpr (std::is_same_v<T, sqlca*>) outcome = argument;
        // The C-style cast accepts both pointers and integers. Scripts use the index in this list,
        // which counts from 0 in parameter order.
        call.arguments.push_back((uintptr_t)argument);
        line += (line.empty() ? "" : ", ") + describe(argument);
    }

    int finish(const std::string& name) const {
        // Logged before the script runs, so lines that a script adds come after the call's own.
        statements.log += name + "(" + line + ")\n";
        *outcome = makeSqlca(nextOutcome(name));
        // The script runs last and can thus replace the sqlca just written. The contains() test
        // matters because operator[] would insert an empty function, and calling that throws.
        if (library.scripts.contains(name)) library.scripts[name](call);
        return library.result;
    }
};

// The comma fold runs from left to right, which keeps the log text and the argument indexes in
// parameter order.
template <typename... Arguments>
int called(const char* name, Arguments... arguments) {
    Recorder recorder;
    (recorder.add(arguments), ...);
    return recorder.finish(name);
}

}  // namespace

// Reads a 32-bit reference from the slot, not a raw pointer, and resolves it while the call is
// running. A target that describe() can only show as "*" is returned as its text, so it must end
// with a null character.
std::string slotTarget(size_t offset) {
    uint32_t reference = Image(asText(clpbGlob.cmdcb.parm)).get32(offset);
    auto* target = static_cast<const char*>(sqloResolveReference(reference));
    if (reference != 0 && target == nullptr) return "a stale reference";
    return describe(target) == "*" ? target : describe(target);
}

// Assigning a fresh object also brings back the defaults: a result of 0 and an otherOutcome that
// gives 0. `statements.log` is kept elsewhere and is not touched.
void resetLibrary() { library = {}; }

AdminTest::AdminTest() {
    resetLibrary();
    options().autocommit = 1;
    // Logs only the write that finds the output queue empty, so a command that sends many lines
    // adds one "reply", placed among its library calls. Returning 0 lets the write go ahead.
    queues.beforeWrite = [] {
        if (queues.output.empty()) statements.log += "reply\n";
        return 0;
    };
}

// The double is reset last, so whatever the base class calls while tearing down still meets the
// test's settings.
void AdminTest::TearDown() {
    BackEndTest::TearDown();
    resetLibrary();
}

// The first run succeeds and only counts the messages. The command runs again for each of them, so
// it must send the same messages every time and queue any outcomes it needs itself, since a run
// uses them up.
void AdminTest::expectEndAtEveryFailedWrite(const std::function<Exchange()>& command) {
    size_t messages = command().sent.size();
    for (size_t failing = 0; failing < messages; ++failing) {
        size_t writes = 0;
        // With `failing` at 2, writes 0 and 1 pass and the third fails, leaving `writes` at 3. One
        // more write after the failure would make it 4 and break the check on failing + 1.
        queues.beforeWrite = [&] { return writes++ == failing ? sqlo::kSystemFailure : 0; };
        ASSERT_EQ(command().result, 3) << failing;
        ASSERT_EQ(writes, failing + 1);
        ASSERT_EQ(allocations.live, 0) << failing;
    }
    // The hook refers to the loop's local variables and must not outlive them. The constructor's
    // hook is not put back, so "reply" is no longer logged in the rest of the test.
    queues.beforeWrite = nullptr;
}

std::string expectedText(const std::string& name) {
    return readFile(sourcePath("tests/backend/expected/" + name));
}

std::string labelsOf(const Exchange& exchange, const std::string& part) {
    std::string labels;
    for (const Sent& line : exchange.sent) {
        if (line.isReply() || line.lastline() != 0 || !contains(line.text(), part)) continue;
        // Extraction from a blank line fails before it changes the string, so "-" remains as the
        // label.
        std::string first = "-";
        std::string second;
        std::istringstream(line.text()) >> first >> second;
        // A line that starts with "Parameter" or "Field" is labelled by its second word, any other
        // by its first.
        labels += (labels.empty() ? "" : " ") +
                  (first == "Parameter" || first == "Field" ? second : first);
    }
    return labels;
}

uint32_t _sqltevents() { return 0x10; }

// The upper half of the id must be 0x0429, and the next two bytes are printed in decimal:
// 0x04290C05 is recorded as "12.5=" and the bytes in hexadecimal. A wrong upper half fails the
// test but is still recorded.
void sqltData(uint32_t probeId, size_t size, const void* data) {
    EXPECT_EQ(probeId >> 16, 0x0429U);
    library.traced += std::to_string(probeId >> 8 & 0xFF) + "." + std::to_string(probeId & 0xFF);
    library.traced += "=" + toHex({static_cast<const char*>(data), size}) + " ";
}

// The directory does not really change. The queued code is returned directly, as there is no
// sqlca, and neither `library.result` nor a script for "cd" plays a part.
int sqlochdir(const char*, const char* path) {
    statements.log += "cd " + std::string(path) + "\n";
    return nextOutcome("cd");
}

// `__func__` is the key for outcomes and scripts, so tests must use the full name, with "_api"
// where the function has it.
int sqleqryc_api(ClientSetting* a, uint16_t b, sqlca* c) { return called(__func__, a, b, c); }
int sqlesetc_api(const ClientSetting* a, uint16_t b, sqlca* c) { return called(__func__, a, b, c); }

int sqlfxdb(const char* a, uint16_t b, ConfigEntry* c, sqlca* d) {
    return called(__func__, a, b, c, d);
}
int sqlfudb(const char* a, uint16_t b, ConfigEntry* c, sqlca* d) {
    return called(__func__, a, b, c, d);
}
int sqlfrdb(const char* a, sqlca* b) { return called(__func__, a, b); }
int sqlfxsys(uint16_t a, ConfigEntry* b, sqlca* c) { return called(__func__, a, b, c); }
int sqlfusys(uint16_t a, ConfigEntry* b, sqlca* c) { return called(__func__, a, b, c); }
int sqlfrsys(sqlca* a) { return called(__func__, a); }

int sqleatin_api(const char* a, const char* b, const char* c, sqlca* d) {
    return called(__func__, a, b, c, d);
}
int sqledtin_api(sqlca* a) { return called(__func__, a); }
int sqlegins_api(char* a, sqlca* b) { return called(__func__, a, b); }
int sqleregs_api(uint16_t a, void* b, sqlca* c) { return called(__func__, a, b, c); }
int sqledreg_api(uint16_t a, void* b, sqlca* c) { return called(__func__, a, b, c); }
int sqlefrce_api(int32_t a, const be32* b, uint16_t c, sqlca* d) {
    return called(__func__, a, b, c, d);
}
int sqlecrea_api(const char* a, const char* b, const char* c, CreationArea* d, void* e, char f,
                 void* g, sqlca* h) {
    return called(__func__, a, b, c, d, e, f, g, h);
}
int sqledrpd_api(const char* a, const char* b, sqlca* c) { return called(__func__, a, b, c); }
int sqlemgdb_api(const char* a, const char* b, const char* c, sqlca* d) {
    return called(__func__, a, b, c, d);
}
int sqlerstd_api(const char* a, const char* b, const char* c, sqlca* d) {
    return called(__func__, a, b, c, d);
}
int sqle_activate_db_api(const char* a, const char* b, const char* c, void* d, sqlca* e) {
    return called(__func__, a, b, c, d, e);
}
int sqle_deactivate_db_api(const char* a, const char* b, const char* c, void* d, sqlca* e) {
    return called(__func__, a, b, c, d, e);
}
int sqluadau(void* a, sqlca* b) { return called(__func__, a, b); }
int sqlaprep(const char* a, const char* b, OptionList* c, sqlca* d) {
    return called(__func__, a, b, c, d);
}
int sqlabndx(const char* a, const char* b, OptionList* c, sqlca* d) {
    return called(__func__, a, b, c, d);
}
int sqlarbnd(const char* a, sqlca* b, void* c) { return called(__func__, a, b, c); }
int sqleproc_api(const char* a, void* b, void* c, void* d, sqlca* e) {
    return called(__func__, a, b, c, d, e);
}

int sqluhops(const char* a, const char* b, const char* c, be16* d, be16* e, uint16_t f, void* g,
             sqlca* h) {
    return called(__func__, a, b, c, d, e, f, g, h);
}
int sqluhgne(uint16_t a, void* b, HistoryEntry* c, sqlca* d) {
    return called(__func__, a, b, c, d);
}
int sqluhcls(uint16_t a, void* b, sqlca* c) { return called(__func__, a, b, c); }
int sqluhprn(const char* a, uint16_t b, void* c, sqlca* d) { return called(__func__, a, b, c, d); }
int sqluhupd(const char* a, const char* b, const char* c, const char* d, void* e, sqlca* f) {
    return called(__func__, a, b, c, d, e, f);
}

// For a script, the ShortList is argument 8 and the MediaList argument 9.
int sqlubkup(const char* a, uint32_t b, uint16_t c, uint16_t d, uint16_t e, void* f, void* g,
             uint16_t h, ShortList* i, MediaList* j, const char* k, const char* l, void* m,
             uint32_t n, void* o, void* p, sqlca* q) {
    return called(__func__, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q);
}
int sqlursto(const char* a, const char* b, uint32_t c, uint16_t d, uint16_t e, uint16_t f, void* g,
             const char* h, const char* i, uint16_t j, void* k, MediaList* l, const char* m,
             const char* n, void* o, uint32_t p, void* q, void* r, sqlca* s) {
    return called(__func__, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s);
}
int sqlurllf_api(const char* a, uint16_t b, char* c, const char* d, char* e, char* f, char* g,
                 char* h, const char* i, const char* j, const char* k, uint16_t l, void* m,
                 sqlca* n) {
    return called(__func__, a, b, c, d, e, f, g, h, i, j, k, l, m, n);
}
// Nothing is written through output pointers such as these unless a script does it, so without one
// the caller keeps the values it had before the call.
int sqlcspqy(const NvxIndoubtEntry** a, be32* b, sqlca* c) { return called(__func__, a, b, c); }
int sqlxhqry(const IndoubtEntry** a, be32* b, sqlca* c) { return called(__func__, a, b, c); }
int sqlxhcom(const void* a, sqlca* b) { return called(__func__, a, b); }
int sqlxhrol(const void* a, sqlca* b) { return called(__func__, a, b); }
int sqlxhfrg(const void* a, sqlca* b) { return called(__func__, a, b); }

int sqlustat_api(const char* a, uint16_t b, const be32* c, uint8_t d, uint8_t e, sqlca* f) {
    return called(__func__, a, b, c, d, e, f);
}

int sqluexpr_api(const char* a, MediaList* b, MediaList* c, ColumnList* d, void* e, void* f,
                 void* g, const char* h, uint16_t i, void* j, void* k, sqlca* l) {
    return called(__func__, a, b, c, d, e, f, g, h, i, j, k, l);
}
int sqluimpr_api(const char* a, MediaList* b, ColumnList* c, void* d, void* e, void* f,
                 const char* g, uint16_t h, void* i, void* j, void* k, void* l, sqlca* m) {
    return called(__func__, a, b, c, d, e, f, g, h, i, j, k, l, m);
}
// The four media lists are arguments 0, 1, 11 and 12.
int sqluload_api(MediaList* a, MediaList* b, ColumnList* c, void* d, void* e, void* f,
                 const char* g, const char* h, uint16_t i, void* j, void* k, MediaList* l,
                 MediaList* m, void* n, void* o, sqlca* p) {
    return called(__func__, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p);
}
int sqluqry_api(const char* a, const char* b, sqlca* c) { return called(__func__, a, b, c); }
int sqlureot_api(const char* a, const char* b, const char* c, sqlca* d) {
    return called(__func__, a, b, c, d);
}
int sqluvqdp(const char* a, uint16_t b, void* c, sqlca* d) { return called(__func__, a, b, c, d); }

int sqlbotsq(sqlca* a, uint32_t b, uint32_t* c) { return called(__func__, a, b, c); }
// A script that supplies records fills argument 2 and sets the number behind argument 3.
int sqlbftsq(sqlca* a, uint32_t b, TablespaceRecord* c, uint32_t* d) {
    return called(__func__, a, b, c, d);
}
int sqlbctsq(sqlca* a) { return called(__func__, a); }
int sqlbgtss(sqlca* a, uint32_t b, TablespaceStatistics* c) { return called(__func__, a, b, c); }
int sqlbotcq(sqlca* a, uint32_t b, uint32_t* c) { return called(__func__, a, b, c); }
int sqlbftcq(sqlca* a, uint32_t b, ContainerRecord* c, uint32_t* d) {
    return called(__func__, a, b, c, d);
}
int sqlbctcq(sqlca* a) { return called(__func__, a); }
int sqlbstsc(sqlca* a, uint32_t b, uint32_t c, uint32_t d, void* e) {
    return called(__func__, a, b, c, d, e);
}

int sqlmon(uint32_t a, void* b, sqlm_recording_group* c, sqlca* d) {
    return called(__func__, a, b, c, d);
}
int sqlmrset(uint32_t a, void* b, uint32_t c, const char* d, sqlca* e) {
    return called(__func__, a, b, c, d, e);
}
int sqlmonsz(uint32_t a, void* b, void* c, uint32_t* d, sqlca* e) {
    return called(__func__, a, b, c, d, e);
}
int sqlmonss(uint32_t a, void* b, void* c, uint32_t d, void* e, sqlm_collected* f, sqlca* g) {
    return called(__func__, a, b, c, d, e, f, g);
}
