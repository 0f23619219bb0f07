// The environment and the three option files.
#include "options_fixture.h"
#include "services/local_format.h"
#include "services/trace_settings.h"
#include "support/failing_allocation.h"

namespace {

class OptionFiles : public Installation {
protected:
    /// A system file that ends in "INCLEXCL " names the include-exclude file.
    int read(const std::string& user, std::string system, const std::string& inclExcl = "") {
        std::string third = home.write("inclexcl", inclExcl);
        if (system.ends_with("INCLEXCL ")) system += third;
        home.write("vrn.opt", user);
        home.write("vrn.sys", system);
        int result = poProcUserOptions(place);
        return result != 0 ? result : poProcSysOptions(place);
    }
};

const std::string kStanza = "servername a\n tcpserveraddress here\n";

struct Environment : testing::Test {
    FreshServices fresh;
};

TEST_F(Environment, DecidesFourPaths) {
    using Value = std::optional<std::string>;
    struct Case {
        Value installDir, logDir;
        std::string repository, log;
    };
    const std::string longest(1010, 'd');
    const Case cases[] = {
        {{}, {}, "/usr/varn/vrcameng.txt", "vrierror.log"},
        {"", {}, "/usr/varn/vrcameng.txt", "vrierror.log"},
        {"/opt/x/", {}, "/opt/x/vrcameng.txt", "/opt/x/vrierror.log"},
        {"/", "/var/log/", "vrcameng.txt", "/var/log/vrierror.log"},
        {"/opt", "", "/opt/vrcameng.txt", "vrierror.log"},
        {longest, {}, longest + "/vrcameng.txt", longest + "/vrierror.log"},
        {longest + "d", {}, "", ""},
        {"/opt", std::string(1023, 'l'), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installDir.value_or("unset"));
        ScopedEnv installDir("VRNI_DIR", c.installDir), logDir("VRNI_LOG", c.logDir);
        EXPECT_EQ(poEnvVarInit(), c.repository.empty() ? 14 : 0);
        EXPECT_EQ(options.repositoryPath, c.repository);
        EXPECT_EQ(options.errorLogPath, c.log);
    }
}

TEST_F(OptionFiles, OneStanzaIsChosen) {
    const std::string stanzas =
        "SE a\n TCPS first\n\n * servername hidden\nServerName b\n TCPS second\nSE c\n nonsense\n";
    struct Case {
        std::string user, global, server, migrate, address;
    };
    const Case cases[] = {
        {"", "", "A", "A", "FIRST"},
        {"servername b", "", "B", "A", "SECOND"},
        {"", "defaults b\n", "B", "B", "SECOND"},
        {"servername a", "defaultserver b\nmigr m\n", "A", "M", "FIRST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + "/" + c.global);
        EXPECT_EQ(read(c.user, c.global + stanzas), 0);
        EXPECT_EQ(options.serverName, c.server);
        EXPECT_EQ(options.migrateServer, c.migrate);
        EXPECT_EQ(options.tcpServerAddress, c.address);
        EXPECT_EQ(ValidMode, kUser);
    }
    EXPECT_EQ(read("",
                   "che 1\nreco 0\nmaxt 99\nmaxreco 4x\nminr 5\nmaxreca 2\nmigfileexp 9999\n"
                   "kern no\n" +
                       kStanza),
              0);
    EXPECT_EQ(toHex(optionsImage().substr(11756, 40)),
              "000000010000000000000063000000040000000500000002"
              "0000270f000000000000000000000000");
}

TEST_F(OptionFiles, AFailureNamesFileLineAndToken) {
    struct Case {
        std::string user, system, inclExcl;
        int code;
        std::string file;
        uint32_t lineNumber;
        std::string token, line;
    };
    const std::string comment = "*" + std::string(1022, '-');
    const Case cases[] = {
        {"\n  *note\nnote* x\n", "", "", 13, "vrn.opt", 3, "NOTE*", "note* x"},
        {"tcpp 1500", "", "", 14, "vrn.opt", 1, "TCPP", "tcpp 1500"},
        {"logo maybe so\n", "", "", 14, "vrn.opt", 1, "MAYBE", "logo maybe so"},
        {comment + "tail\n", "", "", 13, "vrn.opt", 2, "TAIL", "tail"},
        {"", "reconcile\n", "", 14, "vrn.sys", 1, "", "reconcile"},
        {"", "*\nmaxrecall 1\n", "", 14, "vrn.sys", 2, "1", "maxrecall 1"},
        {"", "kern on\ntcpport 1500\n", "", 13, "vrn.sys", 2, "TCPPORT", "tcpport 1500"},
        {"", "kern on\n", "", 20, "vrn.sys", 1, "", "kern on"},
        {"se z", kStanza, "", 20, "vrn.sys", 2, "Z", " tcpserveraddress here"},
        {"se z", kStanza + "se ninechars\n", "", 14, "vrn.sys", 3, "NINECHARS", "se ninechars"},
        {"", "se a\nse b\ntcps x", "", 21, "vrn.sys", 2, "SE", "se b"},
        {"se b", kStanza + "se b\n\ntcpp 12\n", "", 14, "vrn.sys", 5, "12", "tcpp 12"},
        {"", kStanza + "INCLEXCL ", "ex /a\nin /b[", 17, "inclexcl", 2, "/b[", "in /b["},
        {"", kStanza + "INCLEXCL ", "se a", 14, "inclexcl", 1, "SE", "se a"},
        {"", kStanza + "INCLEXCL " + home.path("none"), "", 12, "none", 0, "", ""},
        {"", kStanza + "INCLEXCL " + home.path("."), "", 12, ".", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + "/" + c.system + "/" + c.inclExcl);
        EXPECT_EQ(read(c.user, c.system, c.inclExcl), c.code);
        EXPECT_EQ(place.fileName, home.path(c.file));
        EXPECT_EQ(place.lineNumber, c.lineNumber);
        EXPECT_EQ(place.token, c.token);
        EXPECT_EQ(place.line, c.line);
    }
}

TEST_F(OptionFiles, OnlyTheDefaultUserFileMayBeMissing) {
    EXPECT_EQ(poProcSysOptions(place), 12);
    ScopedEnv missing("VRNI_CONFIG", home.path("missing"));
    EXPECT_EQ(poProcUserOptions(place), 12);
    EXPECT_EQ(place.fileName, home.path("missing"));

    if (fileExists("/usr/varn/vrn.opt")) GTEST_SKIP() << "this machine has a default user file";
    ScopedEnv unset("VRNI_CONFIG", std::nullopt);
    EXPECT_EQ(poProcUserOptions(place), 0);
}

TEST_F(OptionFiles, TheDomainIsCompletedWhenEmptyOrAskedTo) {
    mount("a / ufs rw\nb /tmp ufs rw\nc /home ufs rw\nd /vrm ufs rw\nh:/x /net nfs rw\n");
    const std::pair<std::string, Names> cases[] = {
        {"", {"/", "/home"}},
        {"domain /net /home all-local", {"/net", "/home", "/"}},
        {"domain /home", {"/home"}},
    };
    for (const auto& [user, domain] : cases) {
        EXPECT_EQ(read(user, kStanza), 0);
        EXPECT_EQ(namesOf(options.domainList), domain) << user;
    }
}

TEST_F(OptionFiles, NothingSurvivesFromAnEarlierReading) {
    ASSERT_EQ(read("", kStanza), 0);
    std::string first = optionsImage();
    LocalFormats formats = nls;
    ASSERT_EQ(read("dateformat 4\nnodename other\ndomain /a all-local",
                   kStanza + "dirmc d\nusers u\ngroups g\nINCLEXCL ", "include /a b"),
              0);
    ASSERT_EQ(read("", kStanza), 0);
    EXPECT_EQ(optionsImage(), first);
    EXPECT_EQ(nls.dateSeparator, formats.dateSeparator);
}

TEST_F(OptionFiles, TheTraceListsTheEffectiveOptions) {
    ASSERT_EQ(read("traceflags config -prefix -timestamp\ntracefile " + home.path("trace") +
                       "\ndomain /data",
                   kStanza + "passwordaccess g\ndirmc dirs\nschedlogr 9 s"),
              0);
    std::string trace = readFile(home.path("trace"));
    std::string last = trace.substr(trace.rfind("after the system options file"));
    for (const char* line : {"TCPSERVERADDRESS     HERE\n", "COMMMETHOD           TCP/IP\n",
                             "SCHEDLOGRETENTION    9 S\n", "DIRMC                DIRS\n",
                             "PASSWORDACCESS       Generate\n", "INCLEXCL             None\n",
                             "SCHEDMODE            Polling\n", "FOLLOWSYMBOLIC       No\n",
                             "DOMAIN\n  /data\n", "CONFIG"}) {
        EXPECT_TRUE(contains(last, line)) << line;
    }
}

// The leak checker of the sanitizer build judges the clean-up.
TEST_F(OptionFiles, EveryFailedAllocationIsSurvived) {
    ASSERT_EQ(read("", kStanza), 0);  // from here on the mount records are kept
    int refusals = 0;
    for (int nth = 1, failed = true; failed; ++nth) {
        FailingAllocation failure(nth);
        int result = read("domain /a all-local", kStanza + "dirmc d\nusers u\nusers v\nINCLEXCL ",
                          "include /a b\nexclude /c");
        EXPECT_TRUE(result == 0 || result == 15 || result == 1) << result;
        refusals += result != 0;
        failed = failure.happened();
    }
    EXPECT_EQ(refusals, 9);
    EXPECT_EQ(namesOf(options.domainList), (Names{"/a", home.path()}));
}

}  // namespace
