// Policy sets: decoding them, looking classes up, and binding objects to classes.
#include "scripted_session.h"
#include "services/options/option_lists.h"
#include "services/trace_settings.h"
#include "session/binding.h"
#include "support/failing_allocation.h"

namespace {

std::string hex16(uint16_t value) { return toHex(Image().put16(0, value).bytes); }
std::string hex32(uint32_t value) { return toHex(Image().put32(0, value).bytes); }

// The length counts its own two bytes and the two of the type. It is taken from the decoded data,
// so quotes and blanks in the notation do not count: item(2040, "'A'") begins with 0005 07f8.
std::string item(uint16_t type, const std::string& data) {
    return hex16(4 + fromHex(data).size()) + hex16(type) + data;
}

/// A class whose copy groups are numbered 10 and 20 above it.
std::string mgmtClass(const std::string& name, uint32_t number, uint16_t value4070 = 30,
                      const std::string& mode = "01") {
    // Inner items are complete before the outer length is taken. mgmtClass("B", 2, 60) gives class
    // 2 with backup group 12, whose item 4070 is 60, and archive group 22.
    return item(3000, item(3010, toHex(name)) + item(3020, hex32(number)) +
                          item(4000, item(4020, hex32(number + 10)) + item(4070, hex16(value4070)) +
                                         item(4100, mode)) +
                          item(4001, item(4020, hex32(number + 20))));
}

// Class 'A' is the default, so a set with this head needs a class of that name. The default class
// answers to number 90 and the grace period to 91.
const std::string kHead = item(2040, "'A'") + item(2050, hex32(90)) + item(2060, hex32(91));
// Without copy groups a file bound to this class gets copy group number 0, and naming the class
// for directories gives 190.
const std::string kBareClass = item(3000, item(3010, "'BARE'") + item(3020, hex32(4)));
const std::string kUsualSet = kHead + mgmtClass("A", 1) + mgmtClass("B", 2, 60) + kBareClass;

// The pair of 0001 and the byte count places the items at offset 1, behind the byte ee. A decoder
// that ignored the offset would start reading at ee.
std::string psQryResp(const std::string& items) {
    return verb("a1", "0001" + hex16(fromHex(items).size()) + "ee" + items);
}

class Policy : public ScriptedSession {
protected:
    // The replies are already under way when the query is made, so the code returned is that of
    // the query against a fixed answer. An empty node asks for the session's own node.
    int fetch(const std::string& items, std::string_view node = {}) {
        signOn(psQryResp(items) + kCommit);
        return psqSendQuery(session, node);
    }

    // The entry just added stands at the head of the list, which is why the class name and line
    // can be set through options.inclExclList right after the call.
    static void include(const char* pattern, const char* className, uint32_t line = 1) {
        ASSERT_EQ(AddIncludeExcludeEntry(pattern, IncExclType::include, IncExclScope::all), 0);
        poReplaceText(options.inclExclList->className, className);
        options.inclExclList->line = line;
    }

    static void exclude(const char* pattern, IncExclScope scope) {
        ASSERT_EQ(AddIncludeExcludeEntry(pattern, IncExclType::exclude, scope), 0);
    }
};

TEST_F(Policy, EveryItemFindsItsField) {
    // This item goes into a copy group, a class and the set itself, so skipping an unknown type is
    // tested at each of these levels.
    std::string unknown = item(7777, "0102");
    // Number 01000021 needs all four bytes and their order: it must come out as 16777249, not 33.
    std::string backup = item(4010, "c2") + item(4020, "01000021") + item(4030, "0003") + unknown +
                         item(4040, "0004") + item(4050, "0005") + item(4060, "0006") +
                         item(4070, "0007") + item(4090, "02") + item(4100, "01") +
                         item(4110, "c4");
    std::string archive = item(4010, "d9") + item(4020, "00000022") + item(4030, "0013") +
                          item(4080, "0018") + item(4090, "03") + item(4100, "02") +
                          item(4110, "e3");
    std::string standard = item(3010, "c1") + item(3020, "00000005") + item(3030, "8182") +
                           item(3040, "02") + item(3050, "0105") + item(3060, "01") + unknown +
                           item(3070, "a7") + item(4000, backup) + item(4001, archive);
    // Forty digits are a name of 20 bytes, which sets the longest name in the trace. The class
    // lacks most items and so shows what their fields hold by default.
    std::string longName = item(3000, item(3010, std::string(40, 'f')) + item(3060, "02"));
    signOn(psQryResp(item(2010, "c4d6") + item(2020, "d7e2") + item(2030, "07cc0102030405") +
                     item(2040, "c1") + item(2050, hex32(90)) + item(2060, hex32(91)) + unknown +
                     item(2070, "001e") + item(2080, "016d") + item(3000, standard) + longName) +
               kCommit,
           kEbcdicServer);
    ASSERT_EQ(psqSendQuery(session), 0);
    // The length 000a is 4 bytes of header, 4 of offset and length, and the node name AB in
    // EBCDIC.
    EXPECT_EQ(requests(), wire(kBeginTxn + "000a a0 a5 0000 0002 c1c2"));

    for (const char* line : {
             "domain 'DO', set 'PS', activated 01/02/1996 03:04:05",
             "default class 'A' as number 90, grace period as number 91, values 30 and 365",
             "2 classes, names of up to 20 characters, backup groups True, archive groups True",
             "class 'A', number 5, 'ab'",
             "space management Selective, value 261, flag Yes, text 'x'",
             "backup group 'B', number 16777249, values 3 4 5 6 7, Shared Static, Modified, to 'D'",
             "archive group 'R', number 34, values 19 24, Shared Dynamic, Absolute, to 'T'",
             "space management Not supported - old server, value 0, flag No, text '<NULL>'",
         }) {
        EXPECT_TRUE(contains(trace(), line)) << line;
    }
}

TEST_F(Policy, ClassesAreFoundByNameAndNumber) {
    EXPECT_EQ(psqGetMC("A"), nullptr);
    ASSERT_EQ(fetch(kUsualSet), 0);
    EXPECT_EQ(psqGetMC("B")->number, 2U);
    EXPECT_EQ(psqGetMC("b"), nullptr);
    // An empty name finds the default entry. It has number 90 but shares the copy groups of class
    // 'A', hence backup group 11.
    EXPECT_EQ(psqGetMC(""), psqGetMC("DEFAULT"));
    EXPECT_EQ(psqGetMC("")->number, 90U);
    EXPECT_EQ(psqGetMC("")->backupGroup->number, 11U);
    // A number that no class has still yields an entry with a name, so callers get no null pointer
    // for 77.
    for (auto [number, name] :
         {std::pair{1, "A"}, {90, "DEFAULT"}, {91, "<Grace Period>"}, {77, "<Unknown>"}}) {
        EXPECT_STREQ(psqGetMC_N(number)->name, name);
        EXPECT_STREQ(psqGetMCName(number), name);
    }

    // The list ends with a null pointer and leaves out the default entry. The caller frees the
    // array alone, not the names.
    const char** names = psqGetMCList();
    EXPECT_EQ(std::vector<std::string>(names, names + 3),
              (std::vector<std::string>{"A", "B", "BARE"}));
    EXPECT_EQ(names[3], nullptr);
    free(names);
}

TEST_F(Policy, AnotherNodesSetStandsBesideTheOwn) {
    ASSERT_EQ(fetch(kUsualSet), 0);
    // The pointer is kept to show that fetching another node's set does not rebind the
    // directories.
    MgmtClass* directories = options.dirMc;
    ASSERT_EQ(fetch(kHead + mgmtClass("A", 8), "cd"), 0);
    EXPECT_EQ(requests(), wire(kBeginTxn + "000a a0 a5 0000 0002 'CD'"));
    EXPECT_EQ(options.dirMc, directories);
    EXPECT_EQ(psqGetMC("A", PolicySlot::own)->number, 1U);
    EXPECT_EQ(psqGetMC("A", PolicySlot::other)->number, 8U);

    // "AB" is the session's own node, so this query fills the own slot, and asking for the other
    // slot then gives the same header.
    ASSERT_EQ(fetch(kUsualSet, "AB"), 0);
    EXPECT_EQ(psqGetPolHdr(PolicySlot::other), psqGetPolHdr(PolicySlot::own));
}

TEST_F(Policy, AFailedQueryLeavesNoSetAndNoPointerIntoTheOldOne) {
    // The bad item comes after a usable set, so the failure strikes when classes have already been
    // decoded.
    auto with = [](const std::string& items) { return psQryResp(kUsualSet + items) + kCommit; };
    // The replies lack a class, name a default that is not there, abort, end without a commit,
    // repeat a copy group or carry bad lengths. For example, 0000 07da is shorter than its own
    // header, and 0009 07da 'DO' claims 9 bytes where 6 follow.
    const std::pair<std::string, int> cases[] = {
        {kCommit, 183},
        {psQryResp(kHead + mgmtClass("B", 2)) + kCommit, 183},
        {psQryResp(item(3000, "")) + kCommit, 183},
        {abortWith("02"), 188},
        {abortWith("00"), 2302},
        {psQryResp(kUsualSet) + abortWith("0b"), 11},
        {psQryResp(kUsualSet), -50},
        {psQryResp(kUsualSet) + with(""), 136},
        {psQryResp(kUsualSet) + verb("13", "0100 0000 00 0004 0000"), 136},
        {verb("18"), 136},
        {verb("a1", "0000 0005 0004 0000") + kCommit, 136},
        {with(item(3000, item(4000, "") + item(4000, ""))), 181},
        {with(item(3000, item(4001, "") + item(4001, ""))), 182},
        {with("0000 07da"), 136},
        {with("0004 07"), 136},
        {with("0009 07da 'DO'"), 136},
        {with(item(3000, "0006 0bc2 'X'") + item(7777, "")), 136},
        {with(item(2050, "0001")), 136},
    };
    // These two settings make the good fetch fill the statement's class pointer and archMc, so
    // that there is something to clear when the next query fails.
    include("/a/*", "B");
    poReplaceText(options.archMcName, "b");
    for (const auto& [replies, code] : cases) {
        SCOPED_TRACE(replies);
        // A good set is loaded again for each case, since the case before has left none.
        ASSERT_EQ(fetch(kUsualSet), 0);
        signOn(replies);
        EXPECT_EQ(psqSendQuery(session), code);
        EXPECT_FALSE(psqGetPolHdr() || options.dirMc || options.archMc ||
                     options.inclExclList->mgmtClass);
        Attrib attributes{};
        pbFileBind("/a/x", attributes, BindKind::archive);
        EXPECT_EQ(attributes.mgmtClass, nullptr);
    }
}

TEST_F(Policy, DirectoriesGetTheNamedClassOrTheBestOne) {
    // Among classes with mode 01 the largest item 4070 wins, so C with 45 beats A with 30 and also
    // B, whose 60 comes with mode 02. On a tie the class sent last wins. Mode 02 serves when
    // nothing better exists. A named class is taken even with a value of 1.
    const struct {
        std::string classes;  // the list holds them in reverse
        const char* dirMc;
        int code;
        uint32_t number;
    } cases[] = {
        {mgmtClass("C", 3, 45) + mgmtClass("B", 2, 60, "02") + mgmtClass("A", 1), nullptr, 0, 3},
        {mgmtClass("C", 3) + mgmtClass("A", 1), nullptr, 0, 1},
        {mgmtClass("A", 1, 60, "02") + kBareClass, nullptr, 0, 1},
        {item(3000, item(3010, "'A'")), nullptr, 0, 0},
        {mgmtClass("A", 1) + mgmtClass("B", 2, 1), "b", 0, 2},
        {mgmtClass("A", 1), "b", 189, 0},
        {mgmtClass("A", 1) + kBareClass, "bare", 190, 0},
    };
    for (const auto& [classes, dirMc, code, number] : cases) {
        SCOPED_TRACE(classes);
        // The name stays set for the rows that follow, so the rows without one have to come first.
        if (dirMc) poReplaceText(options.dirMcName, dirMc);
        EXPECT_EQ(fetch(kHead + classes), code);
        // The 99s show that both numbers are written even when no class can be bound, in which
        // case they become 0.
        Attrib attributes = {.classNumber = 99, .copyGroupNumber = 99};
        pbDirBind(attributes);
        EXPECT_EQ(attributes.classNumber, number);
        EXPECT_EQ(attributes.copyGroupNumber, number ? number + 10 : 0);
        EXPECT_EQ(attributes.includeState,
                  number ? IncludeState::byDefault : IncludeState::excluded);
    }
}

TEST_F(Policy, TheNewestStatementThatAppliesBindsAFile) {
    using enum IncludeState;
    using enum BindKind;
    // Later statements are tried first. /tmp/all/kept meets the last one and gets the default
    // class, while /tmp/backup/x, when archived, passes over the backup exclusion and falls
    // through to this statement and class B.
    include("/tmp/.../*", "B");
    include("/bare/*", "BARE");
    include("/lost/*", "GONE", 17);
    exclude("/tmp/all/*", IncExclScope::all);
    exclude("/tmp/backup/*", IncExclScope::backup);
    exclude("/tmp/archive/*", IncExclScope::archive);
    exclude("/tmp/space/*", IncExclScope::spaceManagement);
    include("/tmp/all/kept", "");
    ASSERT_EQ(fetch(kUsualSet), 0);
    EXPECT_TRUE(contains(log(), "no class 'GONE'. The include statement of line 17")) << log();

    using Bound = std::tuple<IncludeState, uint32_t, uint32_t>;
    // When no class is bound, the number must still be the 99 put in beforehand, so an untouched
    // record can be told from a zeroed one.
    auto bind = [](const char* name, BindKind kind) {
        Attrib attributes = {.classNumber = 99, .copyGroupNumber = 99};
        pbFileBind(name, attributes, kind);
        EXPECT_EQ(attributes.mgmtClass ? attributes.mgmtClass->number : 99, attributes.classNumber);
        return Bound(attributes.includeState, attributes.classNumber, attributes.copyGroupNumber);
    };
    // The first result is for backup and the second for archive. An excluded file keeps its 99s
    // for backup but still gets the default class and archive group 21 for archive.
    const std::tuple<const char*, Bound, Bound> cases[] = {
        {"/home/x", {byDefault, 90, 11}, {byDefault, 90, 21}},
        {"/bare/x", {included, 4, 0}, {included, 4, 0}},
        {"/lost/x", {included, 90, 11}, {included, 90, 21}},
        {"/tmp/all/x", {excluded, 99, 99}, {excluded, 90, 21}},
        {"/tmp/all/kept", {included, 90, 11}, {included, 90, 21}},
        {"/tmp/backup/x", {excluded, 99, 99}, {included, 2, 22}},
        {"/tmp/archive/x", {included, 2, 12}, {excluded, 90, 21}},
        {"/tmp/space/x", {included, 2, 12}, {included, 2, 22}},
    };
    for (const auto& [name, forBackup, forArchive] : cases) {
        EXPECT_EQ(bind(name, backup), forBackup) << name;
        EXPECT_EQ(bind(name, archive), forArchive) << name;
    }

    // The archive class option overrides the class of the include statement. Names are resolved
    // when a set arrives, hence the new fetch.
    poReplaceText(options.archMcName, "a");
    ASSERT_EQ(fetch(kUsualSet), 0);
    EXPECT_EQ(bind("/tmp/x", archive), Bound(included, 1, 21));
    poReplaceText(options.archMcName, "none");
    // An unknown archive class gives 187, but the set stays in use and the statement's class B
    // applies again.
    ASSERT_EQ(fetch(kUsualSet), 187);
    EXPECT_EQ(bind("/tmp/x", archive), Bound(included, 2, 22));
}

TEST_F(Policy, EveryFailedAllocationFromInitToTheLastClassGives102) {
    std::string items = kUsualSet;
    // Thirty classes with names of 90 characters make the set large. With the three usual ones
    // they give the 33 counted at the end.
    for (int number = 100; number < 130; ++number) items += mgmtClass(std::string(90, 'N'), number);
    std::string replies = Greeting().whole() + psQryResp(items) + kCommit;
    trReset();
    // Each round lets a later allocation fail. The loop ends with the first round that gets
    // through, and there the failure must not have happened.
    for (int nth = 1;; ++nth) {
        heard();
        // The session is ended before the failure is armed, so that sessInit starts from the
        // beginning and the clean-up does not use up the count.
        sessTerminate(session);
        FailingAllocation failure(nth);
        int code = sessInit(session);
        if (code == 0) code = open(replies);
        if (code == 0) code = psqSendQuery(session);
        ASSERT_EQ(code, failure.happened() ? 102 : 0) << nth;
        if (code == 0) break;
        EXPECT_EQ(psqGetPolHdr(), nullptr);
    }
    EXPECT_EQ(psqGetPolHdr()->classCount, 33);
}

}  // namespace
