// The script of vekbp_scripted: the real back end, with statements that behave as their text says.
// Every call is also appended to the file that STATEMENT_LOG names.
//
//   ... endless    rows without end
//   ... slow       runs until it is interrupted
//   ... missing    fails with -204
//   ... VODADO...  a catalog query, which finds nothing
//   any other      two rows
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "statement_double.h"
#include "support/files.h"
#include "vek/admin_client.h"
#include "vek/admin_recovery.h"
#include "vek/admin_statistics.h"
#include "vek/memory.h"
#include "vek/sqlcodes.h"

namespace {

void note(const std::string& call) {
    if (const char* path = getenv("STATEMENT_LOG")) {
        std::ofstream(path, std::ios::app) << call + "\n";
    }
}

ScriptedQuery find(const std::string& text) {
    ScriptedQuery people{{{"ID", 496, 4}, {"NAME", 449, 8}},
                         {{integerValue(1), varcharValue("Ada")}, {integerValue(2), std::nullopt}},
                         contains(text, "endless")};
    if (contains(text, "VODADO")) people.rows.clear();
    return people;
}

void finish(const std::string& call, sqlda*, sqlca& outcome) {
    statements.log.clear();
    int interruptsBefore = statements.interrupts;
    if (!call.starts_with("FETCH")) note(call);
    if (contains(call, "slow")) {
        while (statements.interrupts == interruptsBefore) usleep(1000);
        outcome.sqlcode = sqlcode::kInterrupted;
    }
    if (contains(call, "missing")) {
        outcome.sqlcode = -204;
        padText(outcome.sqlstate, "42704");
    }
    if (call.starts_with("CONNECT 4") || call.starts_with("CONNECT 5")) {
        statements.connectionState = connection_state::kConnected;
    }
}

[[maybe_unused]] const bool kScripted =
    (statements.query = find, statements.afterCall = finish, true);

}  // namespace

int sqleqryc_api(ClientSetting* settings, uint16_t count, sqlca* ca) {
    for (ClientSetting& one : std::span(settings, count)) one.value = 1;
    *ca = makeSqlca();
    return 0;
}

int sqlustat_api(const char* table, uint16_t, const be32*, uint8_t option, uint8_t share,
                 sqlca* ca) {
    note(std::string("RUNSTATS ") + table + " " + char(option) + char(share));
    *ca = makeSqlca();
    return 0;
}

/// Notes the text in its list, and stops with a warning until it is told to continue.
int sqlubkup(const char*, uint32_t, uint16_t, uint16_t, uint16_t action, void*, void*, uint16_t,
             ShortList* list, MediaList*, const char*, const char*, void*, uint32_t, void*, void*,
             sqlca* ca) {
    const void* entries = list ? sqloResolveReference(list->entries) : nullptr;
    note(std::string("BACKUP ") + (entries ? static_cast<const char*>(entries) : ""));
    *ca = makeSqlca(action == 2 ? 0 : 1);
    return 0;
}
