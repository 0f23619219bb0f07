// The front end, with the real back end and scripted statements behind it. The test is their shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "common/text.h"
#include "support/command_line.h"

namespace {

constexpr const char* kPeople =
    "\n"
    "ID          NAME    \n"
    "----------- --------\n"
    "          1 Ada     \n"
    "          2 -       \n"
    "\n"
    "  2 row(s) selected.\n\n";

class FrontEnd : public testing::Test, protected CommandLine {
protected:
    FrontEnd() : CommandLine("../tests/bin/vekbp_scripted") {}

    void TearDown() override {
        EXPECT_EQ(vek("terminate").status, 0);
        EXPECT_EQ(queues(), std::vector<std::string>());
    }

    /// The statements since the last look.
    std::string takeLog() {
        std::string log = readFile(files_.path("log"));
        files_.write("log", "");
        return log;
    }

    bool started(const char* statement) {
        return eventually([&] { return contains(readFile(files_.path("log")), statement); });
    }

    TempDir files_;
    ScopedEnv log_{"STATEMENT_LOG", files_.path("log")};
    ScopedEnv user_{"VEK_USER", std::nullopt};
    ScopedEnv password_{"VEK_PASSWORD", "Secret"};
    ScopedEnv autocommit_{"VEK_AUTOCOMMIT", "off"};
};

TEST_F(FrontEnd, TurnsCommandsIntoStatements) {
    struct {
        const char* command;
        const char* statements;  ///< how they begin
        const char* output;      ///< a part of it
    } cases[] = {
        {"connect", "", "Not connected"},
        {"set isolation rr", "", "succeeded"},
        {"Connect To demo", "CONNECT 4 #1 DEMO/19\n", "Connected to DEMO.\n"},
        {"connect to demo user Ada", "CONNECT 5 #4 DEMO/19 Ada/9 Secret/19\n", "Connected"},
        {"connect", "", "Connected to a database.\nDatabase: ALIAS\n"},
        {" select* from t ;", "PREPARE 201 select* from t\n", kPeople},
        {"(values 1)", "PREPARE 201 (values 1)\n", kPeople},
        {"insert into t values ('a  b')", "EXECUTE 203 insert into t values ('a  b')\n",
         "succeeded"},
        {"/* a */ with s(n) as (values (')')) select 1", "PREPARE 201 /* a */", kPeople},
        {"with s as (select 1), t as (select 2)insert", "EXECUTE 203 with", "succeeded"},
        {"describe select 1", "PREPARE 201 select 1\n", "4   NAME"},
        {"declare c cursor for select  2", "PREPARE 1 select  2\n", "succeeded"},
        {"declare \"h h\" cursor with hold for select 3", "PREPARE 101 select 3\n", "succeeded"},
        {"open C", "OPEN 1\n", "succeeded"},
        {"fetch c", "", "Ada     \n\n  1 row(s)"},
        {"update t set a = 1 where current of c",
         "EXECUTE 203 update t set a = 1 where current of SQLCUR1  \n", "succeeded"},
        {"delete from t where a = ' where current of c'",
         "EXECUTE 203 delete from t where a = ' where current of c'\n", ""},
        {"close c", "CLOSE 1\n", "succeeded"},
        {"open \"h h\"", "OPEN 101\n", "succeeded"},
        {"fetch from \"h h\" for 5 rows", "", kPeople},
        {"open c", "OPEN 1\n", "succeeded"},
        {"fetch c for all rows", "", kPeople},
        {"commit work", "COMMIT 0\n", "succeeded"},
        {"rollback", "ROLLBACK 0\n", "succeeded"},
        {"list tables for system",
         "CONNECT 0\nPREPARE 201 SELECT NAME, CREATOR, TYPE, CTIME FROM VODADO.SYSTABLES WHERE "
         "CREATOR = 'VODADO'",
         "0 row(s)"},
        {"list packages", "CONNECT 0\nPREPARE 201 SELECT NAME, CREATOR, BOUNDBY", "0 row(s)"},
        {"runstats on table me.t", "RUNSTATS me.t BC\n", "succeeded"},
        {"reorgchk on table me.\"t\"",
         "CONNECT 0\nPREPARE 201 WITH JTAB(JSCHEMA,JNAME) AS (VALUES(TABLE_SCHEMA('t','ME')",
         "Indexes:"},
        {"reorgchk update statistics for all", "CONNECT 0\nPREPARE 201 SELECT T.CREATOR",
         "Indexes:"},
        {"query client", "", "EXPLICIT"},
        {"set connection demo", "CONNECTION 29 #10 DEMO/19\n", "succeeded"},
        {"release demo", "CONNECTION 26 #9 DEMO/19\n", "succeeded"},
        {"disconnect all", "CONNECTION 25\n", "succeeded"},
        {"connect reset", "CONNECT 3\n", "succeeded"},
        {"--help", "", "LIST TABLES|PACKAGES"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Outcome outcome = vek(c.command);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_TRUE(contains(outcome.out, c.output)) << outcome.out;
        EXPECT_EQ(takeLog().substr(0, strlen(c.statements)), c.statements);
    }
}

TEST_F(FrontEnd, ReportsFailuresOnStandardError) {
    vek("connect to demo");
    vek("declare c cursor for select 1");
    std::pair<std::string, const char*> cases[] = {
        {"select missing", "vek: error -204 (SQLSTATE 42704): "},
        {"describe missing", "error -204"},
        {"drop missing", "error -204"},
        {"open d", "cursor D is not declared"},
        {"fetch c", "cursor C is not open"},
        {"fetch c for 2x rows", "whole number"},
        {"connect to demo user me using word", "CONNECT TO database [USER name]"},
        {"connect to " + std::string(18, 'd'), "longer than 17 bytes"},
        {"select " + std::string(40000, '1'), "the statement is longer"},
        {"set isolation ur", "while connected"},
        {"set autocommit off", "VEK_AUTOCOMMIT"},
        {"--frobnicate", "unknown option"},
    };
    for (const auto& [command, error] : cases) {
        SCOPED_TRACE(error);
        Outcome outcome = vek(command);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_TRUE(contains(outcome.err, error)) << outcome.err;
    }
    EXPECT_FALSE(contains(takeLog(), "word"));
}

TEST_F(FrontEnd, RunsItsInputLineByLine) {
    ScopedEnv autocommit("VEK_AUTOCOMMIT", std::nullopt);
    Outcome outcome =
        script("one\n\n-- a remark\nmissing\nset autocommit off\ntwo;\nquit\nthree\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(takeLog(),
              "EXECUTE 203 one\nCOMMIT 0\nEXECUTE 203 missing\nROLLBACK 0\nEXECUTE 203 two\n");
    EXPECT_EQ(script("select 1").out, kPeople);
}

TEST_F(FrontEnd, InterruptsTheStatementAndKeepsTheConnection) {
    vek("connect to demo");
    Process statement(call("slow"));
    ASSERT_TRUE(started("slow"));
    statement.signal(SIGINT);
    EXPECT_EQ(statement.wait(), 128 + SIGINT);

    Process query(call("select endless"));
    while (!contains(query.readLine(), "Ada")) continue;
    query.signal(SIGINT);
    while (!query.readLine().empty()) continue;
    EXPECT_EQ(query.wait(), 128 + SIGINT);
    EXPECT_TRUE(contains(vek("connect").out, "Connected"));
}

TEST_F(FrontEnd, LeavesNothingBehindWhenItsReaderGoes) {
    Outcome outcome =
        run({"sh", "-c",
             "\"$0\" 'select endless' | head -n 2; \"$0\" terminate; :", nativePath("bin/vek")});
    EXPECT_EQ(outcome.out, "\nID          NAME    \nThe command succeeded.\n");
}

TEST_F(FrontEnd, DoesNotWaitForABackEndThatHasDied) {
    for (int number : {SIGKILL, SIGTERM}) {
        takeLog();
        Process served({"sh", "-c", "exec \"$0\" slow 2>&1", nativePath("bin/vek")});
        ASSERT_TRUE(started("slow"));
        Process waiting(call("select 1"));
        ASSERT_TRUE(eventually([&] { return queues().size() == 4; }));
        kill(backEnd(), number);
        EXPECT_EQ(served.readLine(),
                  "vek: error -1224 (SQLSTATE 08006): The back end has ended, and with it its "
                  "connection to the database server. Work that was not committed is undone. "
                  "Connect again.");
        EXPECT_EQ(served.wait(), 1);
        EXPECT_EQ(waiting.wait(), 0);
    }

    vek("terminate");
    ScopedEnv program("VEK_BACKEND", files_.path("absent"));
    EXPECT_TRUE(contains(vek("commit").err, "cannot start the back end"));
}

TEST_F(FrontEnd, SaysWhichQueueAnotherProcessHolds) {
    // The call keeps the socket of the process that it replaces, and so its pid.
    Process call([] {
        sockaddr_un address{AF_UNIX};
        std::string name = "CLPOQ" + std::to_string(getpid());
        int holder = socket(AF_UNIX, SOCK_DGRAM, 0);
        if (!copyText(address.sun_path, std::string(getenv("VEK_QUEUE_DIR")) + "/" + name) ||
            bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            return 2;
        }
        std::printf("%s\n", name.c_str());
        std::fflush(stdout);
        dup2(STDOUT_FILENO, STDERR_FILENO);
        std::string program = nativePath("bin/vek");
        execl(program.c_str(), program.c_str(), "commit", nullptr);
        return 3;
    });
    std::string name = call.readLine();
    EXPECT_EQ(call.readLine(),
              "vek: cannot create the queue " + name + ": another process reads one of that name");
    EXPECT_EQ(call.wait(), 1);
    EXPECT_EQ(vek("connect").out, "Not connected to a database.\n");
}

TEST_F(FrontEnd, StartsTheBackEndBesideItself) {
    ScopedEnv program("VEK_BACKEND", std::nullopt);
    EXPECT_EQ(vek("connect").out, "Not connected to a database.\n");
    EXPECT_EQ(backEnd(), 0);
}

TEST_F(FrontEnd, AsksForThePasswordOnTheTerminalOnly) {
    ScopedEnv password("VEK_PASSWORD", std::nullopt);
    auto connectInNewSession = [&](const char* terminal) {
        setsid();
        if (terminal != nullptr) open(terminal, O_RDWR);
        Command command = call("connect to demo user me");
        return execl(command[0].c_str(), "vek", command[1].c_str(), nullptr);
    };
    EXPECT_EQ(Process([&] { return connectInNewSession(nullptr); }).wait(), 1);

    int keyboard = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_TRUE(keyboard >= 0 && grantpt(keyboard) == 0 && unlockpt(keyboard) == 0);
    std::string terminal = ptsname(keyboard);
    int keptOpen = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    Process process([&] { return connectInNewSession(terminal.c_str()); });
    char prompt[32] = {};
    ASSERT_GT(read(keyboard, prompt, sizeof prompt - 1), 0);
    EXPECT_STREQ(prompt, "Password: ");
    ASSERT_EQ(write(keyboard, "typed\n", 6), 6);
    EXPECT_EQ(process.wait(), 0);
    EXPECT_EQ(takeLog(), "CONNECT 5 #4 DEMO/19 me/9 typed/19\n");
    close(keptOpen);
}

}  // namespace
