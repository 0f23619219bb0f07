// A SELECT through the whole database client, beside "sqlite3 -column" on the same file; the back
// end's peak memory for a tenfold result; and single-row statements.
#include <cstdio>

#include "support/command_line.h"
#include "support/database_server.h"
#include "timing.h"

namespace {

constexpr int kRows = 200'000;
constexpr int kStatements = 5000;
constexpr int kRounds = 5;
constexpr double kMostRatio = 5;
constexpr long kMostKilobytes = 10 * 1024;

std::string succeed(const Outcome& outcome) {
    require(outcome.status == 0, outcome.err);
    return outcome.out;
}

void makeTable(const std::string& name, int rows) {
    succeed(CommandLine::script(
        "create table " + name + " (id integer, name varchar(20), price decimal(9,2))\n" +
        "insert into " + name +
        " with recursive s(n) as (select 1 union all select n + 1 from s) " +
        "select n, 'part ' || n, n * 1.25 from s limit " + std::to_string(rows)));
}

void selectAll(const std::string& table, int rows) {
    std::string output = succeed(CommandLine::vek("select * from " + table));
    require(output.ends_with(std::to_string(rows) + " row(s) selected.\n\n"), "rows are missing");
}

/// Runs a command with its output discarded.
void runQuietly(Command command) {
    command.insert(command.begin(), {"sh", "-c", "exec \"$@\" >/dev/null", "sh"});
    succeed(run(command));
}

long peakKilobytes(pid_t pid) {
    std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
    return std::stol(status.substr(status.find(':', status.find("VmHWM")) + 1));
}

void showUsage(const char* who, pid_t pid, Usage before) {
    Usage now = usageOf(pid);
    printf("  %s: %.2f s in its own code, %.2f s in the kernel\n", who,
           (now.own - before.own) / kRounds, (now.kernel - before.kernel) / kRounds);
}

bool selectIsFast(const DatabaseServer& server, pid_t backEnd) {
    const std::string query = "select * from small";
    pid_t serving = childrenOf(server.pid()).at(0);
    double baseline = bestSecondsOf(kRounds, [&] {
        runQuietly({"sqlite3", "-column", server.databaseFile(), query});
    });
    Usage backEndBefore = usageOf(backEnd);
    Usage serverBefore = usageOf(serving);
    double whole = bestSecondsOf(kRounds, [&] { runQuietly(CommandLine::call(query)); });

    printf("%d rows: %.2f s, sqlite3 -column %.2f s; ratio %.1f (at most %.0f)\n", kRows, whole,
           baseline, whole / baseline, kMostRatio);
    showUsage("back end and drivers", backEnd, backEndBefore);
    showUsage("server", serving, serverBefore);
    return whole / baseline <= kMostRatio;
}

bool memoryIsFlat(pid_t backEnd) {
    selectAll("small", kRows);
    long small = peakKilobytes(backEnd);
    selectAll("large", 10 * kRows);
    long large = peakKilobytes(backEnd);
    printf("back end's peak memory: %.1f MiB after %d rows, %.1f MiB after %d\n", small / 1024.0,
           kRows, large / 1024.0, 10 * kRows);
    return large < kMostKilobytes;
}

void showStatementRate(const DatabaseServer& server) {
    std::string statements;
    for (int n = 1; n <= kStatements; ++n) {
        statements += "select * from small where id = " + std::to_string(n) + ";\n";
    }
    succeed(CommandLine::vek("create index by_id on small (id)"));
    double baseline = secondsOf([&] {
        succeed(run({"sqlite3", "-column", server.databaseFile()}, statements));
    });
    double whole = secondsOf([&] { succeed(CommandLine::script(statements)); });
    printf("single-row SELECTs: %.0f a second, sqlite3 %.0f a second; ratio %.2f\n",
           kStatements / whole, kStatements / baseline, baseline / whole);
}

}  // namespace

int main() {
    DatabaseServer server;
    CommandLine shell("vekbp_s");
    succeed(CommandLine::vek("connect to demo"));
    makeTable("small", kRows);
    makeTable("large", 10 * kRows);

    bool met = selectIsFast(server, shell.backEnd());
    met = memoryIsFlat(shell.backEnd()) && met;
    showStatementRate(server);
    succeed(CommandLine::vek("terminate"));
    if (!met) puts("A figure has missed its mark.");
    return met ? 0 : 1;
}
