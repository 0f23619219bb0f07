// The five statement modules are one set of templates over the isolation level. The operations on
// connections and transactions exist only in the module of cursor stability.
#include "backend/sql/statements.h"

#include <optional>
#include <span>
#include <string_view>

#include "backend/process/trace.h"
#include "backend/sql/parameters.h"

namespace {

// Runs SQL statements through the run time, with one package for each isolation level. An
// operation describes its call in a Statement, and run() carries it out under the module of the
// level, copies the outcome to the caller's SQLCA and returns the SQLCODE. Operations on cursors
// and texts are instantiated for each level and reached through tables indexed by it; those on
// connections and transactions go to the cs module directly. The modules are shared, writable data
// whose addresses the run time gets with each statement.
struct Module {
    sqla_program_id program;
    sqla_rtinfo info;
    uint8_t traceOffset;
};

// Package fields have a fixed size and no terminator. A shorter text is filled up with blanks and
// a longer one is cut: "NULLID" in a field of eight is followed by two blanks.
template <size_t kSize>
constexpr void fill(char (&field)[kSize], std::string_view text) {
    for (size_t i = 0; i < kSize; ++i) field[i] = i < text.size() ? text[i] : ' ';
}

constexpr Module makeModule(std::string_view package, std::string_view token, uint8_t traceOffset) {
    Module made{.info = {.options = {0, 4, 0, 0}}, .traceOffset = traceOffset};
    fill(made.program.header, "AoBAGADA");
    fill(made.program.creator, "NULLID");
    fill(made.program.package, package);
    fill(made.program.token, token);
    fill(made.program.trailer, "01111");
    fill(made.info.header, "SQLARTIN");
    fill(made.info.reserved, "");
    return made;
}

// The values are indexes: cs is 0, and rr, ur, rs and nc follow as 1 to 4. The rows of `modules`
// and the entries of the function tables have to keep this order.
enum Level { cs = kCursorStability, rr, ur, rs, nc };

// Built at compile time but not const, because run() hands sqlastrt plain pointers to the program
// id and the run time information.
constinit Module modules[kIsolationLevels] = {
    makeModule("SQLC2ALR", VEK_PACKAGE_TOKEN_CS, 0),
    makeModule("SQLC3ALR", VEK_PACKAGE_TOKEN_RR, 1),
    makeModule("SQLC4ALR", VEK_PACKAGE_TOKEN_UR, 2),
    makeModule("SQLC5ALR", VEK_PACKAGE_TOKEN_RS, 1),
    makeModule("SQLC6ALR", VEK_PACKAGE_TOKEN_NC, 1),
};

/// The trace function of each operation; a module adds its offset.
enum class Traced : uint8_t {
    // Runs without a trace, as the statements on connections other than CONNECT do.
    no = 0,
    // Each number up to executeImmediate is the first of a group of three: a CLOSE under ur is
    // traced as 139 + 2 = 141, while rr, rs and nc share 140.
    close = 139,
    describe = 144,
    fetch = 149,
    open = 154,
    prepare = 159,
    executeImmediate = 169,
    // This and the next two are run by cs alone, whose offset is 0, so their numbers can follow
    // one another without a clash.
    connect = 174,
    commit = 175,
    rollback = 176,
};

// The ids under which the run time knows a statement's areas.
constexpr int kNoArea = 0;
// Input and output areas share this id, which works because no operation here passes both. One
// that did would need a second id.
constexpr int kCallerArea = 1;
constexpr int kHostVariableArea = 2;

/// A statement, and what has to be bound before it runs.
struct Statement {
    CallType type;
    uint16_t section;
    sqlda* input;
    sqlda* output;
    const char* text;
    int id;  ///< of a statement with host variables
    // Takes precedence over `input`, which run() ignores when this is not empty. The span owns
    // nothing, so the array behind it has to live until run() returns.
    std::span<const sqla_host_variable> variables;
};

int bindArea(sqlda* area) {
    if (area == nullptr) return kNoArea;
    sqlausda(kCallerArea, area, nullptr);
    return kCallerArea;
}

int bindVariables(const Statement& statement) {
    int count = static_cast<int>(statement.variables.size());
    // The area must exist, with its number of entries, before sqlasetd can fill it. CONNECT with a
    // database, user and password makes it 3 entries.
    sqlaaloc(kHostVariableArea, count, statement.id, nullptr);
    sqlasetd(kHostVariableArea, 0, count, statement.variables.data(), nullptr);
    return kHostVariableArea;
}

int32_t run(Level level, Traced operation, const Statement& statement, sqlca* ca) {
    Module& own = modules[level];
    // Optional, so that a scope opens only for a traced operation, yet lasts to the end of the
    // function and can still take the result.
    std::optional<TraceScope> trace;
    if (operation != Traced::no) {
        trace.emplace(tracePoint(static_cast<uint8_t>(operation) + own.traceOffset));
    }

    // The run time reports into this local copy, so `ca` keeps its former contents until sqlastop
    // is done.
    sqlca outcome{};
    sqlastrt(&own.program, &own.info, &outcome);
    // Areas and text have to be bound between sqlastrt and sqlacall, since sqlacall names the
    // areas only by their ids and does not mention the text.
    int input = statement.variables.empty() ? bindArea(statement.input) : bindVariables(statement);
    int output = bindArea(statement.output);
    if (statement.text != nullptr) sqlastls(0, statement.text, nullptr);
    sqlacall(statement.type, statement.section, input, output, nullptr);
    sqlastop(nullptr);

    *ca = outcome;
    if (trace) trace->result(outcome.sqlcode);
    return outcome.sqlcode;
}

template <Level kLevel>
int32_t clp_close(uint16_t section, sqlca* ca) {
    // Under nc a cursor is closed in the plain form whatever the command asks, and the parameter
    // block is not even read.
    bool secondForm = kLevel != nc && parameters<CursorParameters>().closeForm != 0;
    CallType type = secondForm ? CallType::closeSecondForm : CallType::close;
    return run(kLevel, Traced::close, {type, section}, ca);
}

template <Level kLevel>
int32_t clp_describe(uint16_t section, sqlda* output, sqlca* ca) {
    // The braces follow the order of Statement's members, so the null is the input area. A member
    // inserted before `text` would silently shift lists like this one.
    return run(kLevel, Traced::describe, {CallType::describe, section, nullptr, output}, ca);
}

template <Level kLevel>
int32_t clp_fetch(uint16_t section, sqlda* output, sqlca* ca) {
    return run(kLevel, Traced::fetch, {CallType::fetch, section, nullptr, output}, ca);
}

template <Level kLevel>
int32_t clp_open(uint16_t section, sqlda* input, sqlca* ca) {
    return run(kLevel, Traced::open, {CallType::open, section, input}, ca);
}

template <Level kLevel>
int32_t clp_prepare(uint16_t section, sqlda* output, const char* text, sqlca* ca) {
    return run(kLevel, Traced::prepare, {CallType::prepare, section, nullptr, output, text}, ca);
}

template <Level kLevel>
int32_t clp_execimm(const char* text, sqlca* ca) {
    Statement statement{
        .type = CallType::executeImmediate, .section = kImmediateSection, .text = text};
    return run(kLevel, Traced::executeImmediate, statement, ca);
}

// The lengths of the host variables, with their terminators.
constexpr int kDatabaseLength = 19;
constexpr int kUserLength = 9;
constexpr int kPasswordLength = 19;

// Keeps the address and not the characters, so the text must stay in place until the statement has
// run.
sqla_host_variable textVariable(const char* text, int length) {
    return {sqltype::kTerminatedString, length, text, nullptr};
}

// The sub-code travels as the section number, and the id tells the run time which statement the
// host variables belong to; it is 0 where there are none. Types may share a sub-code and differ in
// the id, as `database` and `secondForm` do with 1 and 2.
constexpr ConnectForm kConnectForms[] = {
    // type, sub-code, statement id, database, user and password
    {ConnectType::query, ConnectCode::query, 0, false, false},
    {ConnectType::userOnly, ConnectCode::userOnly, 7, false, true},
    {ConnectType::reset, ConnectCode::reset, 0, false, false},
    {ConnectType::database, ConnectCode::database, 1, true, false},
    {ConnectType::databaseWithUser, ConnectCode::databaseWithUser, 4, true, true},
    {ConnectType::secondForm, ConnectCode::database, 2, true, false},
    {ConnectType::secondFormWithUser, ConnectCode::databaseWithUser, 5, true, true},
    {ConnectType::thirdForm, ConnectCode::thirdForm, 3, true, false},
    {ConnectType::thirdFormWithUser, ConnectCode::thirdFormWithUser, 6, true, true},
};

/// A statement about connections: its sub-code for each scope, and its id when it names a database.
struct ConnectionStatement {
    ConnectionCode one;
    ConnectionCode current;
    ConnectionCode all;
    // Used only with the scope `one`, as run() passes an id on just when there are host variables.
    // The ids go on from the 1 to 7 of the CONNECT forms.
    int id;
};
constexpr ConnectionStatement kDisconnect{ConnectionCode::disconnectOne,
                                          ConnectionCode::disconnectCurrent,
                                          ConnectionCode::disconnectAll, 8};
constexpr ConnectionStatement kRelease{ConnectionCode::releaseOne, ConnectionCode::releaseCurrent,
                                       ConnectionCode::releaseAll, 9};
// The codes left out are never read, because clp_setconnect passes no scope but `one`.
constexpr ConnectionStatement kSetConnection{.one = ConnectionCode::setConnection, .id = 10};

int32_t refuse(sqlca* ca) {
    *ca = makeSqlca(sqlcode::kMalformedCommand);
    return ca->sqlcode;
}

int32_t runOnConnections(const ConnectionStatement& forms, ConnectionScope scope,
                         const char* database, sqlca* ca) {
    if (!isKnownScope(scope)) return refuse(ca);
    // Declared outside the branch that uses it, because `statement` holds a span of it until run()
    // returns. For the other scopes the entry is not bound, so `database` may be null.
    const sqla_host_variable name[] = {textVariable(database, kDatabaseLength)};
    Statement statement{.type = CallType::connection, .id = forms.id};
    // With unknown scopes turned away above, what is not `current` or `one` is `all` or
    // `allSecondForm`, and these two share a code.
    ConnectionCode code = scope == ConnectionScope::current ? forms.current : forms.all;
    if (scope == ConnectionScope::one) {
        code = forms.one;
        statement.variables = name;
    }
    statement.section = static_cast<uint16_t>(code);
    return run(cs, Traced::no, statement, ca);
}

}  // namespace

// The members of the modules are known by the names below: clp_close_cs is clp_close<cs>, and so
// on.
//   clp_close_cs     clp_close_rr     clp_close_ur     clp_close_rs     clp_close_nc
//   clp_describe_cs  clp_describe_rr  clp_describe_ur  clp_describe_rs  clp_describe_nc
//   clp_fetch_cs     clp_fetch_rr     clp_fetch_ur     clp_fetch_rs     clp_fetch_nc
//   clp_open_cs      clp_open_rr      clp_open_ur      clp_open_rs      clp_open_nc
//   clp_prepare_cs   clp_prepare_rr   clp_prepare_ur   clp_prepare_rs   clp_prepare_nc
//   clp_execimm_cs   clp_execimm_rr   clp_execimm_ur   clp_execimm_rs   clp_execimm_nc
constexpr IsolationTable<uint16_t> clp_close_funcs = {clp_close<cs>, clp_close<rr>, clp_close<ur>,
                                                      clp_close<rs>, clp_close<nc>};
// All entries of a table have the same type, so the compiler does not notice two in the wrong
// order; a statement would then run under another isolation level.
constexpr IsolationTable<uint16_t, sqlda*> clp_describe_funcs = {
    clp_describe<cs>, clp_describe<rr>, clp_describe<ur>, clp_describe<rs>, clp_describe<nc>};
constexpr IsolationTable<uint16_t, sqlda*> clp_fetch_funcs = {
    clp_fetch<cs>, clp_fetch<rr>, clp_fetch<ur>, clp_fetch<rs>, clp_fetch<nc>};
constexpr IsolationTable<uint16_t, sqlda*> clp_open_funcs = {
    clp_open<cs>, clp_open<rr>, clp_open<ur>, clp_open<rs>, clp_open<nc>};
constexpr IsolationTable<uint16_t, sqlda*, const char*> clp_prepare_funcs = {
    clp_prepare<cs>, clp_prepare<rr>, clp_prepare<ur>, clp_prepare<rs>, clp_prepare<nc>};
constexpr IsolationTable<const char*> clp_execimm_funcs = {
    clp_execimm<cs>, clp_execimm<rr>, clp_execimm<ur>, clp_execimm<rs>, clp_execimm<nc>};

const ConnectForm* findConnectForm(ConnectType type) {
    for (const ConnectForm& form : kConnectForms) {
        // Points into a constant table, so the caller may keep it and must not release it.
        if (form.type == type) return &form;
    }
    return nullptr;
}

bool isKnownScope(ConnectionScope scope) {
    // The values are compared whole and not as bits: 3 is no scope, although it is 1 and 2
    // together.
    return scope == ConnectionScope::one || scope == ConnectionScope::current ||
           scope == ConnectionScope::all || scope == ConnectionScope::allSecondForm;
}

int32_t clp_connect(ConnectType type, const char* database, const char* user, const char* password,
                    sqlca* ca) {
    const ConnectForm* form = findConnectForm(type);
    if (form == nullptr) return refuse(ca);

    sqla_host_variable variables[3];
    size_t count = 0;
    // The order is database, user, password, without gaps: `userOnly` puts the user at entry 0 and
    // has a count of 2.
    if (form->hasDatabase) variables[count++] = textVariable(database, kDatabaseLength);
    if (form->hasUser) {
        variables[count++] = textVariable(user, kUserLength);
        variables[count++] = textVariable(password, kPasswordLength);
    }
    // For `query` and `reset` the count stays 0, so run() binds no area and the texts may be null.
    Statement statement{.type = CallType::connect,
                        .section = static_cast<uint16_t>(form->code),
                        .id = form->statementId,
                        .variables = {variables, count}};
    return run(cs, Traced::connect, statement, ca);
}

int32_t clp_disconnect(ConnectionScope scope, const char* database, sqlca* ca) {
    return runOnConnections(kDisconnect, scope, database, ca);
}

int32_t clp_release(ConnectionScope scope, const char* database, sqlca* ca) {
    return runOnConnections(kRelease, scope, database, ca);
}

int32_t clp_setconnect(const char* database, sqlca* ca) {
    return runOnConnections(kSetConnection, ConnectionScope::one, database, ca);
}

// Only the type is given; the section stays 0, and there are no areas and no text.
int32_t clp_commit(sqlca* ca) { return run(cs, Traced::commit, {CallType::commit}, ca); }

int32_t clp_rollback(sqlca* ca) { return run(cs, Traced::rollback, {CallType::rollback}, ca); }
