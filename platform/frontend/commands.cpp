// The table of commands. Each action fills the command block, follows that command's order of
// replies and lines, and returns whether all went well.
#include "commands.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "conversation.h"
#include "outcome.h"
#include "syntax.h"
#include "vek/admin_statistics.h"
#include "vek/server_requests.h"
#include "vek/sqlcodes.h"

namespace {

/// A command in progress.
struct Job : Conversation {
    Job(const Words& parts, Settings& all)
        : Conversation(all.autocommit), words(parts), settings(all) {}

    const Words& words;
    Settings& settings;
};

bool fill(std::span<char> field, std::string_view text, const std::string& what) {
    return copyText(field, text) ||
           complain(what + " is longer than " + std::to_string(field.size() - 1) + " bytes");
}

bool fillDatabase(std::span<char> field, const Job& job) {
    return fill(field, nameOf(job.words["database"]), "the database name");
}

bool fillStatement(Job& job, std::string_view text) {
    return fill(job.block.statement.text, text, "the statement");
}

/// The end of a command that prints nothing else.
bool acknowledge(const Job& job) {
    bool plain = job.sqlcode() == 0 || job.sqlcode() == sqlcode::kNoMoreRows;
    if (plain) std::puts(textOf(job.block.outcome).c_str());
    return report(job.block.outcome);
}

template <Request kRequest>
bool simply(Job& job) {
    return job.ask(kRequest) && acknowledge(job);
}

/// Prints rows up to the reply behind them. Rows that Ctrl-C cut off are not a success.
bool printRows(Job& job) {
    if (!job.awaitReply() || !report(job.block.outcome)) return false;
    return !wasInterrupted() || report(makeSqlca(sqlcode::kInterrupted));
}

bool hasCatalog(const Job& job, uint32_t otherServer) {
    return report(job.block.outcome) &&
           (otherServer == 0 || complain("this server has no such catalog"));
}

// Connections.

bool fillPassword(std::span<char> field) {
    if (const char* password = getenv("VEK_PASSWORD")) return fill(field, password, "the password");
    FILE* terminal = std::fopen("/dev/tty", "r");
    if (terminal == nullptr) {
        return complain("no terminal to ask for the password; set VEK_PASSWORD");
    }
    std::fclose(terminal);

    char* typed = getpass("Password: ");
    if (typed == nullptr) return complain("cannot read the password");
    bool fits = fill(field, typed, "the password");
    wipe(typed, strlen(typed));
    return fits;
}

bool connect(Job& job) {
    ConnectParameters& command = job.block.connect;
    // The back end's environment is that of an earlier call.
    const char* usual = getenv("VEK_USER");
    std::string_view user = job.words.has("USER") || usual == nullptr ? job.words["name"] : usual;
    command.type = user.empty() ? command.plain : command.withUser;
    if (!fillDatabase(command.database, job)) return false;
    if (!user.empty()) {
        if (!fill(command.user, user, "the user name")) return false;
        if (!fillPassword(command.password)) return false;
    }
    if (!job.ask(Request::connect) || !report(job.block.outcome)) return false;
    std::printf("Connected to %s.\n", command.database);
    return true;
}

bool connectReset(Job& job) {
    job.block.connect.type = ConnectParameters::reset;
    return simply<Request::connect>(job);
}

bool showConnection(Job& job) {
    if (!job.ask(Request::connectionState)) return false;
    const StateParameters& state = job.block.state;
    std::puts(textOf(makeSqlca(state.message), "vekclp.mo").c_str());
    if (state.alias[0] != '\0') std::printf("Database: %.8s\n", state.alias);
    return true;
}

template <Request kRequest>
bool endConnections(Job& job) {
    DisconnectParameters& command = job.block.disconnect;
    command.scope = job.words.has("ALL")       ? command.all
                    : job.words.has("CURRENT") ? command.current
                                               : command.one;
    return fillDatabase(command.database, job) && simply<kRequest>(job);
}

bool setConnection(Job& job) {
    return fillDatabase(job.block.statement.text, job) && simply<Request::setConnection>(job);
}

bool setIsolation(Job& job) {
    IsolationParameters& command = job.block.isolation;
    for (const char* level : {"CS", "RR", "UR", "RS", "NC"}) {
        if (job.words.has(level)) break;
        command.level += 1;
    }
    if (!job.ask(Request::changeIsolation)) return false;
    return command.changed != 0 ? acknowledge(job)
                                : complain("the isolation cannot change while connected");
}

bool setAutocommit(Job& job) {
    if (!job.settings.readsInput) {
        return complain("SET AUTOCOMMIT would end with this call; set VEK_AUTOCOMMIT=off instead");
    }
    job.settings.autocommit = job.words.has("ON");
    return acknowledge(job);
}

bool queryClient(Job& job) {
    return job.ask(Request::queryClient) && report(job.block.outcome) &&
           (job.sqlcode() != 0 || job.awaitLastLine());
}

bool quit(Job& job) {
    job.settings.finished = true;
    return true;
}

bool terminate(Job& job) {
    if (!job.ask(Request::terminate)) return false;
    job.awaitExit();
    job.settings.terminated = true;
    return quit(job) && acknowledge(job);
}

// Cursors.

/// The back end refuses a cursor that is open or not open without running anything, and a
/// connection that has ended took its cursors with it: so whether there is one decides what to
/// say. False, having said that there is none.
bool isConnected(Job& job) {
    if (!job.ask(Request::connectionState)) return false;
    switch (job.block.state.message) {
        case StateParameters::kNotConnected: return report(makeOutcome(sqlcode::kNotConnected));
        case StateParameters::kUnusable: return report(makeOutcome(sqlcode::kConnectionLost));
        default: return true;
    }
}

bool askAboutCursor(Job& job, Request request, std::string_view cursor) {
    constexpr const char* kRefusals[] = {
        "cannot be declared: there are too many cursors",
        "is not declared",
        "is open",
        "is not open (auto-commit closes a cursor unless it is declared WITH HOLD)",
    };
    constexpr uint32_t kOpen = 2, kNotOpen = 3;
    StatementParameters& command = job.block.statement;
    if (!fill(command.cursor, nameOf(cursor), "the cursor name") || !job.ask(request)) return false;
    uint32_t refusal = command.cursorStatus - 1;
    if (refusal >= std::size(kRefusals)) return true;
    if ((refusal == kOpen || refusal == kNotOpen) && !isConnected(job)) return false;
    return complain("cursor " + nameOf(cursor) + " " + kRefusals[refusal]);
}

template <Request kRequest>
bool onCursor(Job& job) {
    return askAboutCursor(job, kRequest, job.words["cursor"]) && acknowledge(job);
}

bool declare(Job& job) {
    job.block.statement.withHold = job.words.has("HOLD");
    return fillStatement(job, job.words["query"]) && onCursor<Request::declare>(job);
}

bool fetch(Job& job) {
    std::string_view text = job.words.has("count") ? job.words["count"] : "1";
    uint32_t count = 0;
    if (std::from_chars(text.begin(), text.end(), count).ptr != text.end() || count == 0) {
        return complain("the number of rows must be a whole number from 1 on");
    }
    job.block.statement.maxRows = count;
    job.block.statement.allRows = job.words.has("ALL");
    return askAboutCursor(job, Request::fetch, job.words["cursor"]) && report(job.block.outcome) &&
           printRows(job);
}

// Statements.

bool select(Job& job, std::string_view text) {
    if (!fillStatement(job, text) || !job.ask(Request::select)) return false;
    bool hasRows = job.sqlcode() >= 0 && job.sqlcode() != sqlcode::kExplainedOnly;
    return hasRows ? printRows(job) : report(job.block.outcome);
}

bool runSql(Job& job) {
    std::string_view text = job.words["statement"];
    std::string verb = verbOf(text);
    if (verb == "SELECT" || verb == "VALUES" || verb == "(") return select(job, text);

    for (std::string_view rest = text; !rest.empty() && (verb == "UPDATE" || verb == "DELETE");
         takeWord(rest)) {
        std::optional<Words> ending = match("WHERE CURRENT OF cursor", rest);
        if (!ending || (*ending)["cursor"].ends_with('\'')) continue;
        constexpr size_t kRoomForName = 9;
        std::string_view cursor = (*ending)["cursor"];
        std::string head(text.data(), cursor.data());
        job.block.statement.cursorOffset = head.size();
        return fillStatement(job, head.append(kRoomForName, ' ')) &&
               askAboutCursor(job, Request::changeCurrentRow, cursor) && acknowledge(job);
    }
    return fillStatement(job, text) && simply<Request::execute>(job);
}

bool describe(Job& job) {
    if (!fillStatement(job, job.words["query"]) || !job.ask(Request::describe)) return false;
    return report(job.block.outcome) && job.awaitLastLine();
}

bool list(Job& job) {
    ListParameters& command = job.block.list;
    command.query = job.words.has("ALL")      ? command.all
                    : job.words.has("SYSTEM") ? command.system
                                              : command.user;
    if (job.words.has("PACKAGES")) command.query += command.packagesOffset;
    if (!job.ask(Request::list) || !hasCatalog(job, command.otherServer) || !job.awaitReply()) {
        return false;
    }
    return job.sqlcode() == 0 ? printRows(job) : report(job.block.outcome);
}

// Statistics.

bool runStatistics(Job& job) {
    StatisticsParameters& command = job.block.statistics;
    command.option = statistics::kBasic;
    command.shareLevel = statistics::kShareLevelC;
    return fill(command.table, job.words["table"], "the table name") &&
           simply<Request::runStatistics>(job);
}

constexpr const char* kTableTitle = R"(
Tables. A * under FLAG marks a measure that speaks for reorganizing:
  F1  overflow rows, in percent of all rows          (5 or more)
  F2  data, in percent of the pages' room            (70 or less)
  F3  pages that hold rows, in percent of all pages  (80 or less)

CREATOR  NAME                  ROWS  OVER  USED PAGES    BYTES  F1  F2  F3 FLAG
-------------------------------------------------------------------------------
)";

constexpr const char* kIndexTitle = R"(
Indexes:
  F4  rows in the order of the index, in percent     (80 or less)
  F5  entries, in percent of the leaf pages' room    (50 or less)
  F6  room with a level less, in percent of the need (100 or more)

CREATOR  NAME                 ROWS  LEAF  LVLS BYTES   KEYS   F4   F5   F6 FLAG
-------------------------------------------------------------------------------
)";

bool fillTable(ReorgCheckParameters& command, std::string_view table) {
    size_t dot = table.find('.', table.starts_with('"') ? table.find('"', 1) : 0);
    std::string_view schema = dot == std::string_view::npos ? "" : slice(table, 0, dot);
    command.scope = command.oneTable;
    return fill(command.qualifiedName, table, "the table name") &&
           fill(command.schema, nameOf(schema), "the schema") &&
           fill(command.table, nameOf(slice(table, dot + 1)), "the table name");
}

bool reorgCheck(Job& job) {
    ReorgCheckParameters& command = job.block.reorgCheck;
    command.updateFirst = job.words.has("UPDATE");
    command.scope = job.words.has("ALL")      ? command.all
                    : job.words.has("SYSTEM") ? command.system
                                              : command.user;
    if (job.words.has("table") && !fillTable(command, job.words["table"])) return false;
    if (!job.ask(Request::reorgCheck) || !hasCatalog(job, command.otherServer)) return false;
    if (command.updateFirst != 0 && !job.awaitReply()) return false;

    for (const char* title : {kTableTitle, kIndexTitle}) {
        if (job.sqlcode() != 0 && job.sqlcode() != sqlcode::kNoMoreRows) break;
        std::fputs(title, stdout);
        if (!job.awaitReply()) return false;
    }
    return report(job.block.outcome);
}

struct Command {
    std::string_view form;
    bool (*action)(Job&);
    const char* purpose;
};

constexpr Command kCommands[] = {
    {"CONNECT TO database [USER name]", connect, "connect; the password is asked for"},
    {"CONNECT RESET", connectReset, "end the connection"},
    {"CONNECT", showConnection, "show the state of the connection"},
    {"DISCONNECT CURRENT|ALL|database", endConnections<Request::disconnect>, "end connections"},
    {"RELEASE CURRENT|ALL|database", endConnections<Request::release>,
     "end them at the next commit"},
    {"SET CONNECTION database", setConnection, "make a connection the current one"},
    {"SET ISOLATION CS|RR|UR|RS|NC", setIsolation, "choose the isolation, before connecting"},
    {"SET AUTOCOMMIT ON|OFF", setAutocommit, "for the rest of the input"},
    {"COMMIT [WORK]", simply<Request::commit>, "make the changes permanent"},
    {"ROLLBACK [WORK]", simply<Request::rollback>, "undo the changes"},
    {"DECLARE cursor CURSOR [WITH HOLD] FOR query...", declare,
     "WITH HOLD: stays open over commits"},
    {"OPEN cursor", onCursor<Request::open>, "run the cursor's query"},
    {"FETCH [FROM] cursor [FOR ALL|count ROWS|ROW]", fetch, "print its next row or rows"},
    {"CLOSE cursor", onCursor<Request::close>, "close it"},
    {"DESCRIBE query...", describe, "show the columns of a query"},
    {"LIST TABLES|PACKAGES [FOR USER|SYSTEM|ALL]", list, "list them from the catalog"},
    {"RUNSTATS ON TABLE table", runStatistics, "collect a table's statistics"},
    {"REORGCHK [UPDATE STATISTICS] [FOR USER|SYSTEM|ALL] [ON TABLE table]", reorgCheck,
     "find what is worth reorganizing"},
    {"QUERY CLIENT", queryClient, "show the client's settings"},
    {"QUIT", quit, "stop reading; the connection stays"},
    {"TERMINATE", terminate, "end the back end and its connection"},
};
constexpr Command kSql = {"statement...", runSql, "any other SQL, also WHERE CURRENT OF"};

void printCommand(const Command& command) {
    constexpr int kFormWidth = 46;
    std::string form(command.form);
    if (form.size() > kFormWidth) form += "\n" + std::string(kFormWidth + 2, ' ');
    std::printf("  %-*s  %s\n", kFormWidth, form.c_str(), command.purpose);
}

bool perform(const Command& command, const Words& words, Settings& settings) {
    Job job(words, settings);
    return command.action(job);
}

}  // namespace

bool runCommand(std::string_view command, Settings& settings) {
    command = trim(trimRight(command, "; \t\r\n"), kBlanks);
    if (command.empty()) return true;
    if (command.find('\0') != std::string_view::npos) {
        return complain("a command cannot hold a zero byte");
    }

    std::string_view rest = command;
    std::string verb = nameOf(takeWord(rest));
    std::string forms;
    for (const Command& known : kCommands) {
        if (slice(known.form, 0, known.form.find(' ')) != verb) continue;
        if (auto words = match(known.form, command)) return perform(known, *words, settings);
        forms.append("\n  ").append(known.form);
    }
    if (!forms.empty()) return complain("expected" + forms);
    return perform(kSql, Words{{{"statement", command}}}, settings);
}

bool undoUnfinishedWork() {
    {
        Conversation question(false);
        if (!question.ask(Request::connectionState)) return false;
        if (question.block.state.message != StateParameters::kInTransaction) return true;
    }
    Conversation order(false);
    return order.ask(Request::rollback) && report(order.block.outcome) &&
           complain("the input ended without COMMIT; its changes are undone");
}

void printCommands() {
    for (const Command& command : kCommands) printCommand(command);
    printCommand(kSql);
}
