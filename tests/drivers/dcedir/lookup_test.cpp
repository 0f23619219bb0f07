// libvdce.so against a directory file.
#include <gtest/gtest.h>
#include <signal.h>

#include <vector>

#include "support/files.h"
#include "support/hex.h"
#include "support/vek_memory.h"
#include "support/vek_signals.h"
#include "support/vek_trace.h"
#include "watched_dce.h"

namespace {

using Text = std::string;

const Text kAppc = "communication APPC;NET1;LU1;TP1;MODE1;program\n";
const Text kTcp = "communication tcpip;host1;5000;socks\n";
const Text kAppcNode = "*GLBNODE 4 *GLBSD** NET1.LU1 TP1 MODE1 2";
const Text kTcpNode = "*GLBNODE 3 host1:5000 1";
const Text kFarNode = "*GLBNODE 3 far:far-service 0";

/// The instances: this one is /.../cell/db/self.
const Text kInstances =
    "object /.../cell/far\n type l\n communication TCPIP;far;far-service\n"
    "object /.../cell/both\n type L\n" +
    kAppc + kTcp +
    "object /.../cell/mute\n type L\n"
    "object /.../cell/garbled\n type L\n communication TCPIP;far\n"
    "object /.../cell/router-as-instance\n type R\n";

/// The object of the database SAMPLE. Since only an attribute's first value counts for most, the
/// given lines override the usual ones.
Text database(const Text& lines, const Text& protocol = "VEKRA") {
    return "object /.../cell/db/SAMPLE\n" + lines +
           "type d\n native-name NATIVE\n authentication server\n protocol " + protocol + "\n";
}

Text router(const std::vector<Text>& routes) {
    Text object = "object /.../cell/router\n type R\n";
    for (const Text& route : routes) object += "target " + route + "\n";
    return object;
}

Text foreignDatabase(const std::vector<Text>& routes, const Text& lines = kAppc) {
    return database("native-name EIGHTEEN_CHARACTER\n" + lines, "OTHER") + router(routes);
}

const Text kViaFar = "/.../cell/db/SAMPLE;;VEKRA;1;named;/.../cell/far";

/// A context on a directory. Each operation gives "<result>|<token>|...".
struct Directory {
    TempDir folder;
    ScopedEnv variable{"DCE_DIRECTORY", folder.path("cell")};
    sqleds_context_handle context{};
    sqlebwa work{};
    sqledscb answer{};
    sqleds_cond cond{};

    explicit Directory(const Text& objects = "") {
        folder.write("cell", "# a test\ncell /.../cell\n\n" + kInstances + objects);
        copyText(context.defaultPath, "/.:/db/");
        copyText(context.instanceName, "self");
        copyText(context.routerName, "/.:/router");
        padText(work.databaseName, "SAMPLE");
        work.database.authentication = Authentication::notGiven;
        work.result = &answer;
    }

    ~Directory() {
        EXPECT_EQ(terminate(), "0");
        EXPECT_EQ(watcher.held, 0);
        EXPECT_EQ(vekMemory.live.size(), 0u);
    }

    Text outcome(int rc) {
        Text text = std::to_string(rc);
        EXPECT_EQ(cond.category, cond.tokenCount > 0 ? 8 : 0);
        for (int i = 0; i < cond.tokenCount; ++i) text.append("|").append(conditionToken(cond, i));
        cond = {};
        return text;
    }

    Text init() { return outcome(initDirectory(&context, &cond)); }
    Text terminate() { return outcome(context.ops.terminate(&context, &cond)); }

    Text findDatabase() {
        if (Text started = init(); started != "0") return started;
        Text found = outcome(context.ops.readDatabase(&context, &work, &cond));
        EXPECT_EQ(answer.found, found == "0" ? '1' : 0);
        return found;
    }

    Text findInstance(const Text& name) {
        padText(work.instanceName, name, '\0');
        work.node = {};
        return outcome(context.ops.readInstance(&context, &work, &cond));
    }

    /// The node entry, read at the offsets that its users rely on.
    Text node() const {
        Image entry(asText(bytesOf(work.node)));
        int protocol = entry.get8(135);
        Text text = entry.text(0) + " " + std::to_string(protocol) + " ";
        if (protocol == 3) text += entry.text(164) + ":" + entry.text(420) + " ";
        if (protocol == 4) {
            text += entry.text(152) + " " + entry.text(138) + "." + entry.text(18) + " " +
                    entry.text(36) + " " + entry.text(27) + " ";
        }
        return text + std::to_string(entry.get16(162));
    }
};

/// Each test starts with a fresh watcher, allocator and signal service, and leaves the child signal
/// as it found it.
class Lookup : public testing::Test {
protected:
    void SetUp() override {
        watcher = {};
        vekMemory = {};
        resetSignalCalls();
    }

private:
    SavedSignal childSignal_{SIGCHLD};
};
using Entry = Lookup;
using Database = Lookup;
using Gateway = Lookup;
using Instance = Lookup;
using Failures = Lookup;

TEST_F(Entry, CompletesItsThreeNames) {
    const Text longest = "/.:/" + Text(245, 'x');
    const struct {
        Text path, instance, router;
        Text outcome;
        Text completedInstance;
    } cases[] = {
        {"/.:/subsys/db", "x", "/.../other/r", "0", "/.../cell/subsys/dbx"},
        {"/.../other/", "/.:/x", "", "0", "/.../cell/x"},
        {"/.:/", longest, "r", "0", "/.../cell/" + Text(245, 'x')},
        {"", "/.:/x", "/.:/r", "7"},
        {"relative/", "/.:/x", "/.:/r", "7"},
        {"/.:/", longest + "x", "r", "9"},
        {"/.:/", Text(246, 'x'), "r", "9"},
        {"/.:/", "x", "/.../" + Text(251, 'r'), "8"},
    };
    for (const auto& test : cases) {
        Directory directory;
        padText(directory.context.defaultPath, test.path, '\0');
        padText(directory.context.instanceName, test.instance, '\0');
        padText(directory.context.routerName, test.router, '\0');
        EXPECT_EQ(directory.init(), test.outcome) << test.path << " " << test.instance;
        if (test.outcome == "0") {
            EXPECT_EQ(directory.context.instanceName, test.completedInstance);
        }
    }
    EXPECT_EQ(Directory("cell /.../" + Text(251, 'c')).init(), "4");
}

void onChild(int) {}

TEST_F(Entry, IgnoresTheChildSignalOnlyWhileAskingForTheCell) {
    signal(SIGCHLD, onChild);
    watcher.failing["dce_cf_get_cell_name"] = 1;
    EXPECT_EQ(Directory().init(), "1|DCE|XDS/XOM|dce_cf_get_cell_name|77");
    EXPECT_TRUE(watcher.childSignalWasIgnored);
    EXPECT_EQ(signal(SIGCHLD, SIG_DFL), onChild);

    for (int nth : {1, 2}) {
        failSignalCall(nth, sqlo::kSystemFailure);
        EXPECT_EQ(Directory().init(), "4");
    }
}

TEST_F(Database, IsReachedByItsOwnAddressesOrThoseOfItsInstance) {
    using enum DirProtocol;
    const Text limits = "APPC;NETWORK8;PARTNER8;" + Text(64, 'T') + ";MODENAME;Same";
    const struct {
        Text lines;
        DirProtocol first, second;
        Text node;
    } cases[] = {
        {kAppc + kTcp, none, tcpip, kAppcNode},
        {kTcp + kAppc, none, appc, kTcpNode},
        {kAppc + kTcp, tcpip, appc, kTcpNode},
        {kTcp + kAppc, appc, DirProtocol{3}, kAppcNode},
        {kAppc, tcpip, appc, kAppcNode},
        {kAppc, tcpip, tcpip, "*GLBNODE 3 : 0"},
        {kTcp + "communication TCPIP;skipped\n" + kAppc + "communication unread\n", none, none,
         kTcpNode},
        {"communication Tcp;" + Text(255, 'h') + ";14-characters.;None\n", none, none,
         "*GLBNODE 3 " + Text(255, 'h') + ":14-characters. 0"},
        {"communication " + limits + "\n", none, none,
         "*GLBNODE 4 *GLBSD** NETWORK8.PARTNER8 " + Text(64, 'T') + " MODENAME 1"},
        {"locator /.../cell/far\n", none, none, kFarNode},
        {"locator /.../cell/both\n", none, none, kAppcNode},
        {"locator /.../cell/both\n", tcpip, none, kTcpNode},
        {"locator /.../cell/missing\n" + kTcp, none, none, kTcpNode},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.lines);
        Directory directory(
            database("authentication Client\n protocol APPC;;\n" + test.lines, "vek"));
        directory.context.preferences[0] = test.first;
        directory.context.preferences[1] = test.second;
        EXPECT_EQ(directory.findDatabase(), "0");
        EXPECT_EQ(directory.node(), test.node);
        EXPECT_STREQ(directory.work.targetName, "NATIVE");
        EXPECT_EQ(directory.work.database.authentication, Authentication::client);
        EXPECT_FALSE(directory.answer.isLocal || directory.answer.routed);
    }
    Directory directory(database(kAppc));
    directory.context.preferences[0] = tcpip;
    directory.context.preferences[1] = DirProtocol{3};
    EXPECT_EQ(directory.findDatabase(), "4");
}

TEST_F(Database, IsNamedByItsAliasOrByADirectoryNameWithTypedComponents) {
    const Text attributes = database(kAppc).substr(Text("object /.../cell/db/SAMPLE").size());
    const struct {
        Text given;
        Text object;
        const char* outcome;
    } cases[] = {
        {"/.../c=DE/o=Firm/Ou=Unit/ln=Town/cN=db1/sta=x",
         "/.../C=DE/O=Firm/OU=Unit/LN=Town/CN=db1/STA=x", "0"},
        {"/.:/st=x/plain", "/.../cell/st=x/plain", "0"},
        {"/...//cell/x", "/.../cell/x", "0"},
        {"/.../" + Text(250, 'x'), "/.../" + Text(250, 'x'), "0"},
        {"/.../" + Text(251, 'x'), "/.../" + Text(250, 'x'), "9"},
        {"other", "/.../cell/db/SAMPLE", "1|DCE|XDS/XOM|ds_read()|1"},
    };
    for (const auto& test : cases) {
        Directory directory("object " + test.object + attributes);
        directory.work.entryType = '3';
        padText(directory.work.database.directoryName, test.given, '\0');
        EXPECT_EQ(directory.findDatabase(), test.outcome) << test.given;
    }
    Directory directory("object /.../cell/db/NINECHARS" + attributes);
    padText(directory.work.databaseName, "NINECHARS");
    padText(directory.work.targetName, "beyond");
    EXPECT_EQ(directory.findDatabase(), "0");
}

TEST_F(Database, OfThisInstanceNeedsNoNode) {
    Directory directory(database("locator /.../cell/db/self\n" + kAppc, "OTHER"));
    EXPECT_EQ(directory.findDatabase(), "0");
    EXPECT_EQ(directory.answer.isLocal, 1);
    EXPECT_STREQ(directory.work.targetName, "NATIVE");
    EXPECT_EQ(directory.node(), " 0 0");
}

TEST_F(Gateway, IsFoundByNameBeforeTheRouteForOtherDatabases) {
    const Text others = "*OtherDbs;x;vekra;1;" + Text(512, 'p') + ";/.../cell/both";
    const Text wrongProtocol = "/.../cell/db/SAMPLE;;VEK;1;;/.../cell/mute";
    const Text wrongCase = "/.../cell/db/sample;;VEKRA;1;;/.../cell/mute";
    const struct {
        std::vector<Text> routes;
        Text parameters;
        Text node;
        bool local;
    } cases[] = {
        {{others, wrongProtocol, kViaFar, "never read"}, "named", kFarNode, false},
        {{wrongCase, wrongProtocol, others}, Text(512, 'p'), kAppcNode, false},
        {{"*OTHERDBS;;VEKRA;1;here;/.../cell/db/self"}, "here", kTcpNode, true},
    };
    for (const auto& test : cases) {
        Directory directory(foreignDatabase(test.routes, kTcp + kAppc));
        EXPECT_EQ(directory.findDatabase(), "0");
        EXPECT_EQ(directory.node(), test.node);
        EXPECT_EQ(fieldText(directory.work.targetName), "SAMPLE   ");

        Image answer(asText(bytesOf(directory.answer)));
        EXPECT_EQ(answer.bytes.substr(0, 4), fromHex(test.local ? "'1' 01 01 02" : "'1' 01 00 02"));
        EXPECT_EQ(answer.text(4) + " " + answer.text(97), "LU1 host1");
        EXPECT_EQ(answer.text(370), "EIGHTEEN_CHARACTER");
        EXPECT_EQ(answer.text(389), test.parameters);
        EXPECT_STREQ(directory.work.nativeName, test.local ? "EIGHTEEN_CHARACTER" : "");
        EXPECT_STREQ(directory.work.gatewayParameters, test.local ? "here" : "");
    }
}

TEST_F(Gateway, SettlesTheAuthenticationAndNeedsSecurityToMatch) {
    const struct {
        Text authentication, flag, security;
        const char* outcome;
        int settled;
    } cases[] = {
        {"SERVER", "0", "PROGRAM", "0", 2},
        {"SERVER", "1", "PROGRAM", "0", 0},
        {"CLIENT", "0", "SAME", "0", 1},
        {"CLIENT", "1", "SAME", "0", 0},
        {"SERVER", "0", "SAME", "-1331|SQL_CPIC_SECURITY_SAME", 0},
        {"SERVER", "1", "NONE", "-1331|SQL_CPIC_SECURITY_NONE", 0},
        {"CLIENT", "0", "NONE", "-1331|SQL_CPIC_SECURITY_NONE", 1},
        {"CLIENT", "1", "PROGRAM", "-1331|SQL_CPIC_SECURITY_PROGRAM", 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.authentication + " " + test.flag + " " + test.security);
        Directory directory(foreignDatabase({"*OTHERDBS;;VEKRA;" + test.flag + ";;/.../cell/far"},
                                            "authentication " + test.authentication +
                                                "\ncommunication APPC;N;L;T;M;" + test.security +
                                                "\n"));
        EXPECT_EQ(directory.findDatabase(), test.outcome);
        EXPECT_EQ(bytesOf(directory.answer)[369], test.settled);
        EXPECT_EQ(bytesOf(directory.work)[2153], test.settled);
    }
}

TEST_F(Database, EachBadObjectGivesItsReason) {
    auto only = [](const Text& lines) { return "object /.../cell/db/SAMPLE\n" + lines; };
    auto address = [](const Text& value) { return database("communication " + value + "\n"); };
    auto route = [](const Text& value) { return foreignDatabase({value, kViaFar}); };
    const std::pair<Text, const char*> cases[] = {
        {only(""), "2|10"},
        {database("type L\n"), "2|10"},
        {database("type DD\n"), "2|10"},
        {only("type D\n"), "2|11"},
        {database("native-name NINETEEN_CHARACTERS\n", "OTHER"), "2|11"},
        {database("native-name NINECHARS\n" + kAppc), "2|11"},
        {database("native-name NINECHARS\nlocator /.../cell/db/self\n"), "2|11"},
        {only("type D\nnative-name N\n"), "2|1"},
        {database("authentication SERVERS\n"), "2|13"},
        {database("authentication SERV\n"), "2|13"},
        {only("type D\nnative-name N\nauthentication CLIENT\n"), "2|12"},
        {database("", Text(33, 'P')), "2|12"},
        {database("protocol " + Text(16, 'P') + "\n", Text(16, 'Q')), "2|12"},
        {database("protocol " + Text(16, 'P') + "\n", Text(15, 'Q')), "2|15"},
        {database("locator /.:/far\n"), "2|16"},
        {database("locator /.../" + Text(251, 'x') + "\n"), "2|16"},

        {address("TCPIP"), "2|14"},
        {address("TCPIPX;host;5000"), "2|14"},
        {address("TCPIP;host"), "2|14"},
        {address("TCPIP;;5000"), "2|14"},
        {address("TCPIP;" + Text(256, 'h') + ";5000"), "2|14"},
        {address("TCPIP;host;15-characters.."), "2|14"},
        {address("TCPIP;host;5000;SSL"), "2|14"},
        {address("APPC;N;L;T;M"), "2|14"},
        {address("APPC;NINECHARS;L;T;M;NONE"), "2|14"},
        {address("APPC;N;;T;M;NONE"), "2|14"},
        {address("APPC;N;L;" + Text(65, 'T') + ";M;NONE"), "2|14"},
        {address("APPC;N;L;T;NINECHARS;NONE"), "2|14"},
        {address("APPC;N;L;T;M;PROG"), "2|14"},
        {database(kTcp + "communication TCPIP;" + Text(505, 'x') + "\n"), "2|14"},

        {database("locator /.../cell/mute\n"), "2|2"},
        {database("locator /.../cell/router-as-instance\n"), "2|20"},
        {database("locator /.../cell/garbled\n"), "2|22"},

        {database(kAppc, "VEKRAS") + "object /.../cell/router\ntype L\n", "2|30"},
        {foreignDatabase({}), "2|31"},
        {foreignDatabase({"*OTHERDBS;;OTHER;0;;/.../g"}), "2|33"},
        {route("t"), "2|32"},
        {route("t;;P"), "2|32"},
        {route("t;;P;0"), "2|32"},
        {route("t;;P;0;/.../g"), "2|32"},
        {route("t;;P;0;" + Text(513, 'p') + ";/.../g"), "2|32"},
        {route("t;" + Text(1267, 'x') + ";P;0;;/.../g"), "2|32"},
        {route("t;;P;2;;/.../g"), "2|34"},
        {route("t;;P;0;;relative"), "2|35"},
        {route("t;;P;0;;/.../" + Text(251, 'g')), "2|35"},
        {route(";;P;0;;/.../g"), "2|36"},
        {route(Text(256, 't') + ";"), "2|36"},
        {route("t;;;0;;/.../g"), "2|37"},
        {route("t;;" + Text(33, 'P') + ";"), "2|37"},
        {foreignDatabase({"*OTHERDBS;;VEKRA;0;;/.../cell/mute"}), "6"},
        {foreignDatabase({"*OTHERDBS;;VEKRA;0;;/.../cell/garbled"}), "2|22"},
    };
    for (const auto& [objects, outcome] : cases) {
        EXPECT_EQ(Directory(objects).findDatabase(), outcome) << objects;
    }
}

TEST_F(Instance, IsLocalOrHasANode) {
    Directory directory;
    ASSERT_EQ(directory.init(), "0");
    EXPECT_EQ(directory.findInstance("self"), "0");
    EXPECT_EQ(directory.node(), " 6 0");
    EXPECT_EQ(directory.findInstance("/.:/far"), "0");
    EXPECT_EQ(directory.node(), kFarNode);
    EXPECT_EQ(directory.findInstance("/.:/mute"), "2|2");
    EXPECT_EQ(directory.findInstance(Text(256, 'x')), "9");
}

/// A lookup that reads four objects: database, its instance, router and gateway.
const Text kLongestRoad = foreignDatabase({kViaFar}, "locator /.../cell/both\n");

TEST_F(Failures, AnAttributeWithoutValuesIsBadData) {
    // In the order of reading: the database's type, native name, authentication, locator and
    // protocols; its instance's type and addresses; the router's type and routes.
    int nth = 0;
    for (const char* outcome :
         {"2|10", "2|11", "2|13", "2|16", "0", "2|20", "2|22", "2|30", "2|33"}) {
        watcher = {.emptyAttribute = ++nth};
        EXPECT_EQ(Directory(kLongestRoad).findDatabase(), outcome) << nth;
    }
}

TEST_F(Failures, EveryDceCallIsNamedAndNothingIsLeftBehind) {
    const std::pair<const char*, Text> calls[] = {
        {"ds_initialize", "ds_initialize|0"},
        {"ds_version", "ds_version|5"},
        {"ds_bind", "ds_bind|5"},
        {"ds_read", "ds_read()|5"},
        {"om_get", "om_get|77"},
        {"ds_unbind", "ds_unbind|5"},
        {"ds_shutdown", "ds_shutdown|5"},
    };
    for (const auto& [call, tokens] : calls) {
        for (int nth = 1; nth == 1 || watcher.hasFailed; ++nth) {
            SCOPED_TRACE(call + (" " + std::to_string(nth)));
            watcher = {.failing = {{call, nth}}};
            Directory directory(kLongestRoad);
            Text outcome = directory.findDatabase();
            if (outcome == "0") outcome = directory.terminate();
            ASSERT_EQ(outcome, watcher.hasFailed ? "1|DCE|XDS/XOM|" + tokens : "0");
            ASSERT_TRUE(watcher.hasFailed || nth > 1);
        }
    }
}

TEST_F(Failures, EveryFailedAllocationOrReleaseGivesThree) {
    int failures = sweepAllocations([] {
        Text outcome = Directory(kLongestRoad).findDatabase();
        EXPECT_EQ(outcome, allocationFailed() ? "3" : "0");
    });
    EXPECT_EQ(failures, 13);

    for (int failing : {2, 4}) {
        vekMemory = {.failRelease = failing};
        Directory directory(database(kAppc));
        EXPECT_EQ(directory.findDatabase(), failing == 2 ? "3" : "0");
        EXPECT_EQ(directory.terminate(), failing == 2 ? "0" : "3");
        ASSERT_EQ(vekMemory.live.size(), 1u);
        free(vekMemory.live.extract(vekMemory.live.begin()).key());
    }
}

TEST_F(Failures, AreLoggedAndTraced) {
    TempDir folder;
    ScopedTrace tracing(folder.path("trace"));
    Directory().findDatabase();
    watcher.failing = {{"om_get", 1}};
    Directory(database(kAppc)).findDatabase();
    watcher.failing = {{"ds_bind", 1}, {"om_get", 1}};
    EXPECT_EQ(Directory().init(), "1|DCE|XDS/XOM|om_get|77");

    Text trace = readFile(folder.path("trace"));
    for (const char* expected : {
             "function 18 probe 150 code 5800 \"DCE\" \"XDS/XOM\" \"ds_read()\" \"1\"\n",
             "function 25 probe 150 code 5805 \"/.../cell/db/SAMPLE\"\n",
             "function 24 probe 25 code 5800 \"DCE\" \"XDS/XOM\" \"om_get\" \"77\"\n",
             "function 18 probe 160 code 5800 \"DCE\" \"XDS/XOM\" \"om_get\" \"77\"\n",
             "error directory function 8 probe 10",
             "error directory function 7 probe 20 \"ds_bind failed\"",
             "interface-exit directory function 8 result 1",
             "interface-exit directory function 7 result 1",
         }) {
        EXPECT_TRUE(contains(trace, expected)) << expected;
    }
}

}  // namespace
