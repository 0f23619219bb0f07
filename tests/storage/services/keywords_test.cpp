// The keyword table, judged by the bytes of the option image.
#include <sys/stat.h>
#include <unistd.h>

#include "options_fixture.h"
#include "services/local_format.h"
#include "services/trace.h"
#include "services/trace_settings.h"

namespace {

using Keywords = Installation;

std::string upper(std::string text) {
    for (char& c : text) c = toupper(c);
    return text;
}

/// The capitals that a keyword such as "TCPPort" begins with.
std::string shortest(const std::string& keyword) {
    return keyword.substr(0, keyword.find_first_of("abcdefghijklmnopqrstuvwxyz"));
}

/// The offsets at which two images differ.
std::vector<size_t> differences(const std::string& a, const std::string& b) {
    std::vector<size_t> offsets;
    if (a == b) return offsets;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) offsets.push_back(i);
    }
    return offsets;
}

TEST_F(Keywords, DefaultsLieAtTheirOffsets) {
    Image expected(11800);
    for (auto [offset, value] : std::initializer_list<std::pair<int, int>>{
             {0, 1},          {4584, 1},   {4688, 4096}, {4692, 60},    {4696, 1},    {4728, 1},
             {4780, 2},       {4784, 2},   {4788, 1500}, {4860, 16384}, {4864, 8192}, {4888, 4096},
             {5928, 1048576}, {5932, 4},   {5944, 1},    {5948, 1},     {6256, 1},    {6260, 1},
             {6372, 15360},   {6468, 68},  {6476, 68},   {7780, 1},     {7784, 1501}, {11748, 20},
             {11756, 5},      {11760, 24}, {11764, 3},   {11768, 3},    {11772, 3},   {11776, 20},
             {11780, 7},      {11792, 1},  {11796, 1}}) {
        expected.put32(offset, value);
    }
    expected.put(4588, "\\PIPE\\VRNSERV").put(4652, "VARN").put(4669, "VARNSERV1");
    expected.put16(4886, 0x8522).put(5952, "LOOP").put(6264, "*?\1").put(6498, "vrnsched.log");
    expected.put16(6460, 8192).put16(6462, 8192).put16(6464, 10000).put16(6472, 10000);
    expected.put16(6492, 2).put16(6494, 20).put16(6496, 12);

    // These outlast the reset: the environment's paths and the repository's formats.
    expected.put(168, home.path("vrcameng.txt")).put(1192, home.path("vrierror.log"));
    expected.put(2471, home.path()).put(3494, home.path());
    std::string control = readFile(options.repositoryPath);
    expected.put32(6480, control[20]).put32(6484, control[21]).put32(6488, control[22]);

    char host[65] = {};
    gethostname(host, 64);
    expected.put(4517, upper(host));
    EXPECT_EQ(differences(optionsImage(), expected.bytes), std::vector<size_t>{});
}

TEST_F(Keywords, EachSetsItsOwnBytesAndOnlyFromItsOwnFiles) {
    struct Case {
        std::string keyword;
        std::string files;
        std::string value = "";
        size_t offset = 0;
        std::string bytes = "";
        size_t flag = 0;  // a second word, which becomes 1
    };
    const std::string name(64, 'N');
    const Case cases[] = {
        {"COMMmethod", "S", "sna", 0, "00000006"},
        {"COMMmethod", "S", "ipx", 0, "00000007"},
        {"COMMmethod", "S", "netb", 0, "00000008"},
        {"COMMmethod", "S", "NamedPipes", 0, "00000009"},
        {"COMMmethod", "S", "other5", 0, "00000005"},
        {"COMMmethod", "S", "other10", 0, "0000000a"},
        {"COMMmethod", "S", "tcp", 0, "00000001"},
        {"TCPPort", "S", "32767th and more", 4788, "00007fff"},
        {"TCPBuffsize", "S", "31", 4864, "00007c00"},
        {"TCPBuffsize", "S", "32", 4864, "00007fff"},
        {"TCPWindowsize", "S", "24", 4860, "00006000"},
        {"TCPDebug", "SUI", "yes", 4868, "00000001"},
        {"TCPServeraddress", "S", "host.x", 4792, "'HOST.X'"},
        {"IPXServeraddress", "S", "0123456789abcdefABCD", 4876, "0123456789abcdefabcd"},
        {"IPXSOcket", "S", "63fF", 4886, "63ff"},
        {"IPXBuffersize", "S", "16", 4888, "00004000"},
        {"SYMbolicdestination", "S", "Dest", 6268, "'Dest    '"},
        {"PARtnerluname", "S", "'Net.Lu 1'", 6277, "'Net.Lu 1'"},
        {"TPname", "S", "Tp", 6295, "'Tp'"},
        {"CPicbuffersize", "S", "31", 6372, "00007c00"},
        {"CPICMOdename", "S", "mode", 6360, "'MODE'"},
        {"AUXName", "S", "\"a b\"", 6376, "'a b'"},
        {"AUXProgram", "S", "Prog", 6394, "'Prog'"},
        {"AUXFirstsize", "S", "271", 6460, "010f"},
        {"AUXSecondsize", "S", "32767", 6462, "7fff"},
        {"SCHEDLOGRetention", "S", "7,s", 6464, "0007 0000 00000053"},
        {"ERRORLOGRetention", "U", "9999 D", 6472, "270f 0000 00000044"},
        {"DATEformat", "U", "5", 6480, "00000005"},
        {"TIMEformat", "U", "4", 6484, "00000004"},
        {"NUMberformat", "U", "6", 6488, "00000006"},
        {"MACHinename", "SU", name, 4517, "'" + name + "'"},
        {"NODename", "SU", name, 4517, "'" + name + "'"},
        {"VIRTUALRootuser", "SUI", "no", 6256, "00000000"},
        {"DOTDIRcheck", "SUI", "off", 6260, "00000000"},
        {"SErvername", "U", "server_b", 4732, "'SERVER_B'"},
        {"COMPression", "S", "on", 4, "00000001"},
        {"COMPRESSAlways", "U", "y", 8, "00000001"},
        {"DIRMc", "S", "", 11736, "00000001"},
        {"MAXCMDRetries", "S", "9999", 6492, "270f"},
        {"RETRYPeriod", "S", "1", 6494, "0001"},
        {"QUERYSCHedperiod", "S", "9999", 6496, "270f"},
        {"PREschedulecmd", "S", "'Do it'", 7853, "'Do it'", 10412},
        {"PRENschedulecmd", "S", "Do", 7853, "'Do'"},
        {"POSTschedulecmd", "S", "Undo", 9132, "'Undo'", 10416},
        {"POSTNschedulecmd", "S", "''", 10420, "00000001"},
        {"SCHEDLOGname", "S", "'a B'", 6498, "'a B' 000000000000000000"},
        {"SCHEDMODe", "S", "pr", 7780, "00000002"},
        {"TCPCLIENTAddress", "S", "me", 7788, "'ME'"},
        {"TCPCLIENTPort", "S", "1000", 7784, "000003e8"},
        {"LANGuage", "U", "'AmEng'"},
        {"INclude", "I", "/a", 4892, "00000001"},
        {"EXclude", "I", "/a", 4892, "00000001"},
        {"DOMain", "U", "/a", 4896, "00000001"},
        {"FOLlowsymbolic", "U", "yes", 4780, "00000001"},
        {"FOLlowsymbolic", "U", "no", 4780, "00000002"},
        {"TAPEPrompt", "U", "no", 6266, "00"},
        {"CLIENTuse", "U", "any", 4900, "'ANY'"},
        {"ENDTXNWait", "U", "-2", 5924, "fffffffe"},
        {"TXNBytelimit", "S", "25600", 5928, "01900000"},
        {"CHangingretries", "S", "0", 5932, "00000000"},
        {"TRACEMax", "U", "10", 5936, "00002800"},
        {"BOOKS", "SU", "\"/My books\"", 10448, "'/My books'"},
        {"BOOKS", "SU", ""},
        {"VIRTUALMountpoint", "S"},
        {"Filespace", "S"},
        {"AUTOMOUNT", "S"},
        {"Passwordaccess", "S", "g", 4696, "00000002"},
        {"INCLExcl", "S", "/a file", 6248, "00000001"},
        {"Mailprog", "S", " /bin/mail root", 5992, "'/bin/mail root'"},
        {"Groups", "S", "staff", 5984, "00000001"},
        {"Users", "S", "ann", 5988, "00000001"},
        {"SLowincremental", "SUI", "yes", 5940, "00000001"},
        {"MAKESParsefile", "SUI", "no", 5944, "00000000"},
        {"LOGO", "SUI", "no", 5948, "00000000"},
        {"TRACEFLags", "U"},
        {"TFlags", "U"},
        {"TEstflags", "SUI"},
        {"TRACEFIle", "U"},
        {"VRNCDEFaultcommand", "SUI", "x"},
        {"SUbdir", "SUI", "x"},
        {"REPlace", "SUI", "x"},
        {"Verbose", "SUI", "x"},
        {"Quiet", "SUI", "x"},
        {"OPTIONFormat", "SUI", "x"},
        {"ERRORProg", "SUI", "x"},
        {"SCRollprompt", "SUI", "x"},
        {"SCROLLLines", "SUI", "x"},
        {"NETbiosname", ""},
        {"NAMEdpipename", ""},
        {"NETBIOSServername", ""},
        {"NETBIOSBuffersize", ""},
        {"NETBIOSTimeout", ""},
        {"LANAdapter", ""},
        {"LINKNAME2", ""},
        {"TERMINAL8", ""},
    };
    poSetDefaults();
    const std::string defaults = optionsImage();
    for (const Case& c : cases) {
        for (auto [letter, source] : {std::pair{"S", kSystem}, {"U", kUser}, {"I", kInclExcl}}) {
            for (const std::string& keyword : {upper(c.keyword), shortest(c.keyword)}) {
                SCOPED_TRACE(keyword + " in " + letter);
                bool accepted = contains(c.files, letter);
                Image expected(defaults);
                if (accepted) expected.put(c.offset, fromHex(c.bytes));
                if (accepted && c.flag) expected.put32(c.flag, 1);
                if (c.value == name && source == kUser) expected.put32(6252, 1);

                poSetDefaults();
                EXPECT_EQ(apply(source, keyword + " " + c.value), accepted ? 0 : 14);
                EXPECT_EQ(differences(optionsImage(), expected.bytes), std::vector<size_t>{});
            }
        }
    }
}

TEST_F(Keywords, ARefusedLineNamesItsTokenAndChangesNothing) {
    struct Case {
        OptionSource source;
        std::string keyword;
        Names values;
        int code = 14;
    };
    std::string manyClasses = "/";
    for (int i = 0; i < 62; ++i) manyClasses += "[a]";
    const Case cases[] = {
        {kSystem, "TCPPORT", {"999", "32768", "", "X", "4294968796"}},
        {kSystem, "TCPBUFFSIZE", {"0", "33"}},
        {kSystem, "TCPWINDOWSIZE", {"0", "25"}},
        {kSystem, "TCPSERVERADDRESS", {"", std::string(65, 'A')}},
        {kSystem, "COMMMETHOD", {"TC", "NET", "TCPIPX", ""}},
        {kSystem, "IPXSOCKET", {"85G2", "85220", "852"}},
        {kSystem, "IPXBUFFERSIZE", {"17"}},
        {kSystem, "CPICBUFFERSIZE", {"32"}},
        {kSystem, "SYMBOLICDESTINATION", {"", "123456789"}},
        {kSystem, "PARTNERLUNAME", {std::string(18, 'a')}},
        {kSystem, "AUXFIRSTSIZE", {"270", "300x"}},
        {kSystem, "SCHEDLOGRETENTION", {"-1", "10000", "YES", ""}},
        {kSystem, "COMPRESSION", {"MAYBE", ""}},
        {kSystem, "MAXCMDRETRIES", {"+1", "1x", "10000", ""}},
        {kSystem, "CHANGINGRETRIES", {"5"}},
        {kSystem, "TXNBYTELIMIT", {"299", "25601"}},
        {kSystem, "SCHEDMODE", {"P"}},
        {kSystem, "PASSWORDACCESS", {"NEVER"}},
        {kSystem, "PRENSCHEDULECMD", {std::string(1279, 'c')}},
        {kUser, "NODENAME", {"", std::string(65, 'N')}},
        {kUser, "SERVERNAME", {"NINE_LONG"}},
        {kUser, "DATEFORMAT", {"0", "6"}},
        {kUser, "TIMEFORMAT", {"5"}},
        {kUser, "NUMBERFORMAT", {"7"}},
        {kUser, "TRACEMAX", {"9", "10001", "50k"}},
        {kUser, "ENDTXNWAIT", {"2147483648", "4294967297", "-2147483649"}},
        {kUser, "LANGUAGE", {"german"}},
        {kInclExcl, "EXCLUDE", {std::string(1024, '/')}},
        {kInclExcl, "EXCLUDE", {manyClasses}, 16},
        {kInclExcl, "EXCLUDE", {"/a[b"}, 17},
        {kInclExcl, "EXCLUDE", {"/a/...b"}, 18},
        {kInclExcl, "INCLUDE", {"/a.../b"}, 19},
    };
    const std::string before = optionsImage();
    for (const Case& c : cases) {
        for (const std::string& value : c.values) {
            SCOPED_TRACE(c.keyword + " " + value);
            EXPECT_EQ(apply(c.source, c.keyword + " " + value), c.code);
            EXPECT_EQ(token, value);
        }
    }
    for (const char* keyword : {"TCP", "TRACEF", "COM", "LOG", "TCPPORTS", "NOSUCH"}) {
        EXPECT_EQ(apply(kInclExcl, keyword), 13) << keyword;
    }
    for (const char* line : {"BOOKS 'open", "DOMAIN a\"b", "LANGUAGE \"ameng"}) {
        EXPECT_EQ(apply(kUser, line), 26) << line;
    }
    EXPECT_EQ(apply(kSystem, "MAILPROG mail"), 14);
    EXPECT_EQ(apply(kSystem, "MAILPROG /" + std::string(127, 'm')), 14);
    EXPECT_EQ(apply(kUser, "TRACEFLAGS nosuch"), 14);
    EXPECT_EQ(apply(kUser, "DOMAIN " + std::string(1024, 'd')), 14);
    EXPECT_EQ(apply(kUser, "BOOKS a" + std::string(sizeof token, ' ')), 14);
    EXPECT_EQ(apply(kSystem, "SCHEDLOGNAME"), 0);
    EXPECT_EQ(optionsImage(), before);
    EXPECT_TRUE(contains(log(), "mxCompile rc= 147"));
    EXPECT_TRUE(contains(log(), "QMT4855W") && contains(log(), "QMT4856W"));
}

TEST_F(Keywords, StatementsStandInReverseOrderWithScopeAndClass) {
    const std::pair<std::string, uint32_t> scopes[] = {{"EXCLUDE.F", 1},
                                                       {"EXCLUDE.FILE.B", 3},
                                                       {"EXCLUDE.B", 3},
                                                       {"EXCLUDE.FILE.S", 4},
                                                       {"EXCLUDE.SPACEMGMT", 4}};
    for (const auto& [keyword, scope] : scopes) {
        ASSERT_EQ(apply(kInclExcl, keyword + " '/a b/*' ignored"), 0);
        const IncExclEntry& entry = *options.inclExclList;
        EXPECT_EQ(entry.type, IncExclType::exclude);
        EXPECT_EQ(entry.scope, IncExclScope{scope}) << keyword;
        EXPECT_TRUE(entry.className == nullptr && entry.line == 0);
        EXPECT_TRUE(mxMatch(entry.pattern(), "/a b/c", specChars));
    }
    ASSERT_EQ(apply(kInclExcl, "INCLUDE.FILE /x"), 0);
    ASSERT_EQ(apply(kInclExcl, "INC /y 'my class'"), 0);
    const IncExclEntry& last = *options.inclExclList;
    EXPECT_EQ(last.type, IncExclType::include);
    EXPECT_STREQ(last.className, "MY CLASS");
    EXPECT_EQ(last.line, 7u);
    EXPECT_STREQ(last.next->className, "");
}

TEST_F(Keywords, ListsAddUpAndTextsAreReplaced) {
    EXPECT_EQ(apply(kUser, "DOMAIN /a,'/b c' , /A"), 0);
    EXPECT_FALSE(gotAllLocal);
    EXPECT_EQ(apply(kUser, "DOMAIN /a all-local /d"), 0);
    EXPECT_EQ(namesOf(options.domainList), (Names{"/a", "/b c", "/A", "/d"}));
    EXPECT_TRUE(gotAllLocal);

    for (const char* line : {"GROUPS staff\tusers", "GROUPS ", "GROUPS  ops", "DIRMC one",
                             "DIRMC two", "I /first", "I  /second one", "I ", "PRE a", "PREN ''"}) {
        EXPECT_EQ(apply(kSystem, line), 0) << line;
    }
    EXPECT_STREQ(options.groupList, " staff users  ops ");
    EXPECT_STREQ(options.dirMcName, "TWO");
    EXPECT_STREQ(options.inclExclFile, "/second one");
    EXPECT_STREQ(options.preScheduleCmd, "a");
    EXPECT_EQ(options.preSchedWait, 0u);

    EXPECT_EQ(apply(kUser, "ERRORLOGRETENTION 3 save"), 0);
    EXPECT_EQ(apply(kUser, "ERRORLOGRETENTION no"), 0);
    EXPECT_EQ(options.errorLogRetention.days, 10000);
    EXPECT_EQ(options.errorLogRetention.mode, RetentionMode::save);
}

TEST_F(Keywords, TheUsersNodeNameWinsAndMustDiffer) {
    EXPECT_EQ(apply(kSystem, "NODENAME a-rather-long-name"), 0);
    EXPECT_EQ(apply(kUser, "NODENAME mine"), 0);
    EXPECT_EQ(apply(kSystem, "NODENAME theirs"), 0);
    EXPECT_STREQ(options.nodeName, "MINE");
    EXPECT_EQ(apply(kUser, "MACHINENAME Mine"), 22);
}

TEST_F(Keywords, ReachTheTraceAndTheFormats) {
    EXPECT_EQ(apply(kUser, "TFLAGS comm,api"), 0);
    EXPECT_TRUE(tracing(tr::kComm) && tracing(tr::kApi));
    EXPECT_EQ(apply(kUser, "TESTFLAGS nodata,bumpdays:3"), 0);
    EXPECT_EQ(trTestVec[tr::kBumpDays].value, 3u);
    EXPECT_EQ(apply(kUser, "TRACEFILE " + home.path("trace")), 0);
    EXPECT_EQ(apply(kUser, "TRACEMAX 10"), 0);
    EXPECT_TRUE(readFile(home.path("trace")).starts_with("VARN trace"));

    EXPECT_EQ(apply(kUser, "NUMBERFORMAT 6"), 0);
    EXPECT_EQ(nls.thousandsSeparator, '\'');
    EXPECT_TRUE(number_flag && !date_flag);
}

TEST_F(Keywords, OnlySuitableDirectoriesBecomeMountPoints) {
    std::string real = home.path("real"), link = home.path("link");
    ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
    ASSERT_EQ(symlink("real", link.c_str()), 0);
    const Names refused = {link, real + "/", home.path("vrn.opt"), home.path("missing")};
    for (const std::string& path : refused) {
        EXPECT_EQ(apply(kSystem, "VIRTUALMOUNTPOINT " + path), 0);
        EXPECT_TRUE(contains(log(), "QMT4931W The mount point '" + path + "'")) << path;
    }
    std::string logged = log();
    EXPECT_EQ(apply(kSystem, "FILESPACE " + real + "," + home.path() + " " + real), 0);
    EXPECT_EQ(apply(kSystem, "AUTOMOUNT " + home.path()), 0);
    EXPECT_EQ(apply(kUser, "FOLLOWSYMBOLIC yes"), 0);
    EXPECT_EQ(apply(kSystem, "FILESPACE " + link), 0);
    EXPECT_EQ(namesOf(options.virtualMountList), (Names{real, link}));
    EXPECT_EQ(options.autoMountList, nullptr);
    EXPECT_EQ(log(), logged);
}

TEST_F(Keywords, OnlyRemoteRootsAreAutomounted) {
    mount("host:/export " + home.path() + " nfs rw\n");
    EXPECT_EQ(apply(kSystem, "AUTOMOUNT " + home.path("vrn.opt") + " " + home.path()), 0);
    EXPECT_EQ(namesOf(options.autoMountList), Names{home.path()});
    EXPECT_TRUE(contains(log(), "QMT4931W"));
}

}  // namespace
