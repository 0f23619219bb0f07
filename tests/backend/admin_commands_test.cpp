// The administrative commands, from the bytes of their parameter blocks to the calls they make.

#include "admin_double.h"
#include "support/files.h"
#include "vek/admin_config.h"

namespace {

using AdminCommands = AdminTest;

// Feeds administrative commands to the backend as raw parameter blocks and checks the library
// calls, the replies and the memory left behind. An Image is laid out by offset, runCommand serves
// it together with extra blocks and the `pwprompt` value, and the library double answers with the
// outcomes and scripts that a test has set. Directory changes, calls, commits and replies land in
// one log, so their order is checked too. The log, the outcomes and clpbGlob outlive a single
// command, which is why several loops reset them or empty the log between runs.
constexpr int kMalformed = -9001;
constexpr int kPasswordNeeded = -1093;
constexpr uint32_t kForeign = 0xDEAD0000;  ///< an address of the front end

/// Five extra blocks, whose payloads are "b0" to "b4".
std::vector<std::string> fiveBlocks() {
    std::vector<std::string> payloads;
    // The zero is part of the payload, so a block is three bytes long and ends as a C string.
    for (char digit : std::string("01234")) payloads.push_back({'b', digit, '\0'});
    return payloads;
}

/// The commands that work in the front end's directory, ready to do so.
struct FileCommand {
    // The number that selects the command.
    int code;
    // Offset of the directory field; its text begins three bytes further on.
    size_t directory;
    // Offset of the 16-bit word that comes back as 1 when the directory could not be entered.
    size_t chdirFailed;
    // Offset of the 16-bit word that is 1 in a new command. 0 stands for a command without such a
    // word, so no real flag can be described at offset 0.
    size_t setupFlag = 0;

    // For kBackup this puts "/home" at 0x284 + 3 = 0x287 and a 1 at 0x282. Tests that need a block
    // without the flag or the directory start from a bare Image() instead.
    Image parm() const {
        Image image = Image().put(directory + 3, "/home");
        return setupFlag != 0 ? image.put16(setupFlag, 1) : image;
    }
};
constexpr FileCommand kBackup{1, 0x284, 0x688, 0x282};
constexpr FileCommand kBind{2, 0xdd2, 0x11d6};
constexpr FileCommand kCreate{7, 0x594, 0x998};
constexpr FileCommand kExport{15, 0xa41a, 0xa81e, 0xa416};
constexpr FileCommand kImport{26, 0xac28, 0xb02c, 0xac26};
// The directory field begins at an odd offset here, and the failure word follows after 0x403 bytes
// instead of the 0x404 of the other commands: 0xae83 + 0x403 = 0xb286.
constexpr FileCommand kLoad{36, 0xae83, 0xb286, 0xae6e};
constexpr FileCommand kLoadQuery{37, 0x800, 0xc04};
constexpr FileCommand kPrecompile{40, 0x160c, 0x1a10};
constexpr FileCommand kReorg{47, 0x4ac, 0x8b0};
constexpr FileCommand kRestore{53, 0x364, 0x768, 0x362};
constexpr FileCommand kRollforward{55, 0x14e, 0x552};

std::string replied(const std::string& call) { return call + "\nreply\n"; }
// The commit stands between the call and the reply, so a front end that has its answer can rely on
// the commit having been tried.
std::string committed(const std::string& call) { return replied(call + "\nCOMMIT 0"); }
// `steps` must end with its own newline. The way back to "/" comes after the reply, which is part
// of `steps`.
std::string atHome(const std::string& steps) { return "cd /home\n" + steps + "cd /\n"; }

/// Makes every call of `name` note where the slots point.
void watchSlots(const std::string& name, const std::vector<size_t>& slots, std::string& seen) {
    // The slots are copied because the script outlives this function. `seen` is held by reference
    // and must live as long as the script may be called. A second watch on the same name replaces
    // the first.
    library.scripts[name] = [slots, &seen](auto&) {
        // Cleared at each call, so that after several calls `seen` describes the last one.
        seen.clear();
        for (size_t slot : slots) seen += (seen.empty() ? "" : " ") + slotTarget(slot);
    };
}

// The log writes an address inside the parameter block as P and a hexadecimal offset, which ties
// each argument to its field. Numbers are chosen to tell fields and widths apart: 70000 read as 16
// bits would show up as 4464. Commands 26 and 36 also run with an empty block, which gives no "cd
// /home" but still the final "cd /". For 66 and 67, a block with no presence byte that counts
// makes no call and gets its reply alone.
TEST_F(AdminCommands, EachSlotMakesItsCall) {
    const struct {
        int code;
        Image parm;
        std::string steps;
    } cases[] = {
        {0, Image(), replied("sqleatin_api(P+0, P+9, P+12, ca)")},
        {1,
         kBackup.parm()
             .put32(0x28, 70000)
             .put16(0x2c, 2)
             .put16(0x2e, 3)
             .put16(0x30, 4)
             .put16(0x62, 5),
         atHome(replied("sqlubkup(P+0, 70000, 2, 3, 4, P+32, P+53, 5, P+64, P+6c, P+9, P+12, 0, 0, "
                        "0, 0, ca)"))},
        {2, kBind.parm(), atHome(replied("sqlabndx(P+0, P+400, P+800, ca)"))},
        {7, kCreate.parm().put32(0x590, kForeign),
         atHome(replied("sqlecrea_api(P+0, P+9, P+12, P+414, P+55c, 0, 0, ca)"))},
        {7, kCreate.parm(), atHome(replied("sqlecrea_api(P+0, P+9, P+12, P+414, 0, 0, 0, ca)"))},
        {10, Image().put16(0, 7), replied("sqledreg_api(7, P+2, ca)")},
        {12, Image(), replied("sqledtin_api(ca)")},
        {14, Image(), replied("sqledrpd_api(P+0, *, ca)")},
        {15, kExport.parm().put16(0xa418, 6),
         atHome(committed("sqluexpr_api(P+7fc, P+bfc, P+c08, P+0, P+1f02, P+9f04, P+9f08, P+a00c, "
                          "6, P+a40c, 0, ca)"))},
        {17, Image().put32(0, 5000).put16(0x4e24, 3), replied("sqlefrce_api(5000, P+4, 3, ca)")},
        {17, Image().put32(0, -1), replied("sqlefrce_api(-1, P+4, 0, ca)")},
        {19, Image(), committed("sqluadau(P+0, ca)")},
        {23, Image(), replied("sqlegins_api(P+0, ca)")},
        {26, kImport.parm().put16(0xac24, 6).put16(0xa3fe, 1),
         atHome(replied("sqluimpr_api(P+7fc, P+1eec, P+0, P+22f4, P+a2f6, P+a2fa, P+a808, 6, "
                        "P+a7fc, P+ac08, P+a400, 0, ca)"))},
        {26, Image(),
         replied("sqluimpr_api(P+7fc, P+1eec, P+0, P+22f4, P+a2f6, P+a2fa, P+a808, 0, P+a7fc, "
                 "P+ac08, 0, 0, ca)") +
             "cd /\n"},
        {27, Image(), replied("sqleproc_api(P+0, P+400, 0, 0, ca)")},
        {31, Image(), replied("sqlcspqy(*, P+0, ca)")},
        {32, Image(), replied("sqlxhqry(*, P+0, ca)")},
        {36, kLoad.parm().put16(0xa80a, 6).put16(0xaa68, 1),
         atHome(replied("sqluload_api(P+0, P+c, P+18, P+814, P+9f00, P+9f06, P+a00a, P+a40a, 6, "
                        "P+a80c, P+a82c, P+a848, P+a854, P+aa6c, 0, ca)"))},
        {36, Image(),
         replied("sqluload_api(P+0, P+c, P+18, P+814, P+9f00, P+9f06, P+a00a, P+a40a, 0, P+a80c, "
                 "P+a82c, P+a848, P+a854, 0, 0, ca)") +
             "cd /\n"},
        {37, kLoadQuery.parm(), atHome(replied("sqluqry_api(P+0, P+400, ca)"))},
        {38, Image(), replied("sqlemgdb_api(P+0, P+9, P+1c, ca)")},
        {40, kPrecompile.parm(), atHome(replied("sqlaprep(P+0, P+400, P+800, ca)"))},
        {41, Image().put16(0x1c, 9), replied("sqluhprn(P+0, 9, 0, ca)")},
        {43, Image().put16(0x3a, 9), committed("sqluvqdp(P+0, 9, 0, ca)")},
        {44, Image(), committed("sqlarbnd(P+0, ca, 0)")},
        {45, Image().put16(0, 7), replied("sqleregs_api(7, P+2, ca)")},
        {47, kReorg.parm(), atHome(replied("sqlureot_api(P+0, P+3a, P+ac, ca)"))},
        {49, Image(), replied("sqlfrdb(P+0, ca)")},
        {50, Image(), replied("sqlfrsys(ca)")},
        {51, Image().put32(0, 2).put32(4, 70000), replied("sqlmrset(2, 0, 70000, P+8, ca)")},
        {52, Image(), committed("sqlerstd_api(P+0, P+9, P+1c, ca)")},
        {53,
         kRestore.parm()
             .put32(0x30, 70000)
             .put16(0x34, 2)
             .put16(0x36, 3)
             .put16(0x38, 4)
             .put16(0x142, 5),
         atHome(replied("sqlursto(P+0, P+9, 70000, 2, 3, 4, P+3a, P+5b, P+6a, 5, 0, P+14c, P+12, "
                        "P+1b, 0, 0, 0, 0, ca)"))},
        {55, kRollforward.parm().put16(0x30, 4).put16(0x14c, 5),
         atHome(replied("sqlurllf_api(P+0, 4, *, P+32, *, *, *, *, P+9, P+1c, P+4d, 5, 0, ca)"))},
        {56, Image().put(0x56, "BC").put16(0x60, 1),
         committed("sqlustat_api(P+0, 1, P+5c, 66, 67, ca)")},
        {58, Image().put16(0x14, 5), replied("sqlesetc_api(P+0, 5, ca)")},
        {60, Image().put32(0, 1).put32(4, 2).put32(0xc, 3), replied("sqlbstsc(ca, 1, 2, 3, *)")},
        {66, Image().put8(41, 1), replied("sqlfudb(P+a90, 1, *, ca)")},
        {66, Image().put8(7, 1).put8(33, 1), "reply\n"},
        {67, Image().put8(0, 1).put8(59, 1), replied("sqlfusys(2, *, ca)")},
        {67, Image(), "reply\n"},
        {68, Image(), replied("sqluhupd(P+0, P+1e, P+41e, P+420, 0, ca)")},
        {69, Image().put32(0, 2), replied("sqlmon(2, 0, P+8, ca)")},
        {70, Image(), replied("sqle_activate_db_api(P+0, P+9, P+1c, 0, ca)")},
        {71, Image(), replied("sqle_deactivate_db_api(P+0, P+9, P+1c, 0, ca)")},
    };
    // The log shows this argument as *, so its content is checked here: it must be an empty
    // string, and EXPECT_STREQ would not accept null in its place.
    library.scripts["sqledrpd_api"] = [](auto& call) { EXPECT_STREQ(call.pointer(1), ""); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(runCommand(c.code, c.parm, fiveBlocks(), 1).result, 0);
        // Taking the log also empties it, so the next case is compared with its own steps.
        EXPECT_EQ(statements.takeLog(), c.steps);
        // The five blocks are gone after the command, also where it has no slot for them.
        EXPECT_EQ(allocations.live, 0);
    }
}

// A slot arrives with an address that means nothing in this process. By the time of the call it
// must hold the address of an extra block, an address within the parameter block, or 0. Blocks are
// handed out in the order of the slots, so `prepared` reads b0, b1 and so on.
TEST_F(AdminCommands, PointerSlotsAreSetAndForeignAddressesNeverPassed) {
    const struct {
        int code;
        std::string call;
        Image parm;
        // Offsets of the pointers to look at, in the order in which `prepared` and `unprepared`
        // list their targets.
        std::vector<size_t> slots;
        // The name lists give the spacing: pointers are 8 bytes apart and names 19. With 255 names
        // in command 15, the last pointer lies at 8 + 254 * 8 = 0x7f8 and its name at 0xc14 + 254
        // * 19 = 0x1eee.
        std::string prepared;
        std::string unprepared;  ///< without `pwprompt`
    } cases[] = {
        {1, "sqlubkup", kBackup.parm().put(0x6c, "U"), {0x68, 0x74}, "b0 b1", "0 0"},
        {1, "sqlubkup", kBackup.parm().put(0x6c, "O"), {0x74}, "P+78", "0"},
        {1, "sqlubkup", kBackup.parm().put(0x6c, "X"), {0x74}, "0", "0"},
        {53, "sqlursto", kRestore.parm().put(0x14c, "L"), {0x154}, "b0", "0"},
        {53, "sqlursto", kRestore.parm().put(0x14c, "O"), {0x154}, "P+158", "0"},
        {7,
         "sqlecrea_api",
         kCreate.parm(),
         {0x550, 0x554, 0x558, 0x590},
         "b0 b1 b2 P+55c",
         "0 0 0 0"},
        {15,
         "sqluexpr_api",
         kExport.parm().put16(0, 'N').put16(2, 255),
         {0xc04, 0xc10, 8, 0x7f8},
         "b0 b1 P+c14 P+1eee",
         "0 0 P+c14 P+1eee"},
        {26,
         "sqluimpr_api",
         kImport.parm().put16(0, 'N').put16(2, 2),
         {0x1ef4, 8, 16},
         "b0 P+bfc P+c0f",
         "0 P+bfc P+c0f"},
        {26, "sqluimpr_api", kImport.parm().put16(0, 'L'), {8}, "P+1ef8", "P+1ef8"},
        {36,
         "sqluload_api",
         kLoad.parm().put(0xa854, "L").put16(0x18, 'L'),
         {8, 0x14, 0xa850, 0xa85c, 0x20},
         "b0 b1 b2 b3 P+9b04",
         "0 0 0 0 P+9b04"},
        {36,
         "sqluload_api",
         kLoad.parm().put(0xa854, "O").put16(0x18, 'N').put16(0x1a, 2),
         {0xa85c, 0x20, 0x28},
         "P+a860 P+8816 P+8829",
         "0 P+8816 P+8829"},
        {36, "sqluload_api", kLoad.parm().put(0xa854, "U"), {0xa85c}, "0", "0"},
        {56, "sqlustat_api", Image().put16(0x60, 1), {0x5c}, "P+62", "P+62"},
        {60, "sqlbstsc", Image(), {8}, "b0", "0"},
    };
    std::string seen;
    // A copy, because the slots of its block are overwritten below.
    for (auto c : cases) {
        SCOPED_TRACE(c.call + " " + c.prepared);
        for (size_t slot : c.slots) c.parm.put32(slot, kForeign);
        watchSlots(c.call, c.slots, seen);
        runCommand(c.code, c.parm, fiveBlocks(), 1);
        EXPECT_EQ(seen, c.prepared);
        // The same block without `pwprompt`: slots for extra blocks become 0 although five blocks
        // are supplied, while pointers to name lists inside the parameter block are still set.
        runCommand(c.code, c.parm, fiveBlocks(), 0);
        EXPECT_EQ(seen, c.unprepared);
    }

    watchSlots("sqlubkup", {0x68}, seen);
    // Nothing at 0x6c announces a list this time, so b0 must not end up in the slot.
    runCommand(1, kBackup.parm(), fiveBlocks(), 1);
    EXPECT_EQ(seen, "0") << "a list that the command does not have stays absent";
    library.scripts.clear();
    // This block leaves the setup flag at 0xa416 unset, so its pointers are not set up and slot 8
    // comes back with the 77 it was sent with.
    EXPECT_EQ(runCommand(15, Image().put16(0, 'L').put16(2, 1).put32(8, 77)).parm().get32(8), 77U);
}

// Precompile and bind keep their option slots at the same offsets but have different options with
// texts, hence the two expectations.
TEST_F(AdminCommands, OptionsOfPrecompileAndBindPointAtTheirTexts) {
    std::string seen;
    auto listTexts = [&](auto&) {
        seen.clear();
        for (int k = 0; k < 47; ++k) {
            // An option takes 8 bytes and its pointer is the slot read here: number 8 lies at
            // 0x80c + 64 = 0x84c.
            std::string target = slotTarget(0x80c + 8 * k);
            // Dropping the P from "P+d88" and putting the option number before it gives "8+d88".
            // Options without a text are left out, so one that gains a pointer by mistake shows up
            // as an extra entry.
            if (target != "0") seen += std::to_string(k) + target.substr(1) + " ";
        }
    };
    library.scripts = {{"sqlaprep", listTexts}, {"sqlabndx", listTexts}};
    runCommand(40);
    EXPECT_EQ(seen,
              "1+984 8+d88 18+d96 23+e98 26+ea6 27+12aa 28+12b8 29+12c4 32+12dc 42+13e0 43+1404 "
              "45+1508 ");
    runCommand(2);
    EXPECT_EQ(seen, "8+984 18+992 19+a94 27+aa0 29+aae 32+ac6 43+bca 45+cce ");
}

// Many cases go one step past a limit: 256 names where 255 are accepted, 5001 users where 5000
// are, entry 0 or entry 4 of 3. Others fill a text to its last byte and leave no room for the
// zero: 512 bytes from 0x50 reach 0x250, where the next field of command 66 begins.
TEST_F(AdminCommands, MalformedBlocksAreRefusedWithoutACall) {
    std::vector<std::pair<int, Image>> cases = {
        {15, Image().put16(0, 'N').put16(2, 256)},
        {26, Image().put16(0, 'L').put16(2, -1)},
        {36, Image().put16(0x18, 'N').put16(0x1a, 256)},
        {36, Image().put16(0x18, 'N').put16(0x1a, 2).put(0x8829, std::string(19, 'x'))},
        {17, Image().put32(0, 5001)},
        {56, Image().put16(0x60, 2)},
        {58, Image().put16(0x14, 6)},
        {31, Image().put32(0, 3).put32(4, 1).put32(8, 0)},
        {31, Image().put32(0, 3).put32(4, 2).put32(8, 4)},
        {32, Image().put32(0, 300).put32(0xd004, 3).put32(0xd008, 257)},
        {2, Image().put(0xa94, std::string(12, 'x'))},
        {47, Image().put(0x4af, std::string(1025, 'x'))},
        {66, Image().put8(13, 1).put(0x50, std::string(512, 'x'))},
        {48, Image().put32(4, 4)},
        {48, Image().put32(4, 3).put(79, std::string(21, 'x'))},
    };
    // A block of nothing but 'x' has no zero to end a text and holds huge numbers as counts. These
    // commands must notice that before they use any of it.
    for (int code : {0,  1,  2,  7,  14, 15, 21, 26, 27, 29, 36, 37, 38, 40, 41,
                     43, 44, 47, 49, 51, 52, 53, 55, 56, 66, 67, 68, 70, 71}) {
        cases.emplace_back(code, Image(std::string(63504, 'x')));
    }
    for (const auto& [code, parm] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(runCommand(code, parm, fiveBlocks(), 1).sqlcode(), kMalformed);
        // The lone reply shows that neither a directory change nor a library call came before the
        // refusal.
        EXPECT_EQ(statements.takeLog(), "reply\n");
        // A refusal has to release the extra blocks as well.
        EXPECT_EQ(allocations.live, 0);
    }
}

// The two directory changes fail differently. When entering fails, the call is skipped and the
// parameter block says so. When the return fails, the reply is already out, so the failure shows
// in the result and in clpbGlob.
TEST_F(AdminCommands, ADirectoryThatCannotBeEnteredOrLeft) {
    for (FileCommand command : {kBackup, kBind, kCreate, kExport, kImport, kLoad, kLoadQuery,
                                kPrecompile, kReorg, kRestore, kRollforward}) {
        SCOPED_TRACE(command.code);
        // The second half of the loop sets these two, and the next command must start without
        // them.
        clpbGlob.stop_bp = 0;
        clpbGlob.end_conv = 0;
        library.outcomes["cd"] = {-1};
        Exchange skipped = runCommand(command.code, command.parm(), {}, 1);
        // Backup and restore go back to "/" even when they never got into the directory; the
        // others then end with the reply.
        bool goesBack = command.code == kBackup.code || command.code == kRestore.code;
        EXPECT_EQ(statements.takeLog(), goesBack ? atHome("reply\n") : "cd /home\nreply\n");
        EXPECT_EQ(skipped.parm().get16(command.chdirFailed), 1);
        // A directory that cannot be entered does not end the service.
        EXPECT_EQ(skipped.result, 0);

        // The first change succeeds and the second, the return to "/", fails.
        library.outcomes["cd"] = {0, -1};
        Exchange stuck = runCommand(command.code, command.parm(), {}, 1);
        EXPECT_EQ(stuck.transcript(), "<reply 0>\n");
        EXPECT_EQ(stuck.result, 1);
        EXPECT_TRUE(clpbGlob.stop_bp);
        // Bind and precompile also end the conversation; for the others this flag must stay 0.
        EXPECT_EQ(clpbGlob.end_conv,
                  command.code == kBind.code || command.code == kPrecompile.code);
        // Dropped unread, so that the log of the next command starts empty.
        statements.takeLog();
    }
}

// After an ordinary failure the password is overwritten in the block that goes back. After -1093
// several commands keep it, and 52 and 38 blank it even then. Backup and restore without their
// setup flag leave it alone.
TEST_F(AdminCommands, PasswordsAreBlankedAfterTheCall) {
    const struct {
        int code;
        std::string call;
        Image parm;
        // Offset of the password text in the parameter block.
        size_t password;
        bool blanked;
        bool blankedWhenAskedFor;
    } cases[] = {
        {0, "sqleatin_api", Image(), 0x12, true, false},
        {1, "sqlubkup", kBackup.parm(), 0x12, true, false},
        {1, "sqlubkup", Image(), 0x12, false, false},
        {53, "sqlursto", kRestore.parm(), 0x1b, true, false},
        {53, "sqlursto", Image(), 0x1b, false, false},
        {55, "sqlurllf_api", Image(), 0x1c, true, false},
        {52, "sqlerstd_api", Image(), 0x1c, true, true},
        {38, "sqlemgdb_api", Image(), 0x1c, true, true},
        {70, "sqle_activate_db_api", Image(), 0x1c, false, false},
    };
    options().prompting = 1;
    for (auto c : cases) {
        SCOPED_TRACE(c.call);
        library.scripts[c.call] = [&](auto&) {
            // The library must still get the password itself; blanking it before the call would
            // fail here.
            EXPECT_EQ(Image(asText(clpbGlob.cmdcb.parm)).text(c.password), "secret");
        };
        auto passwordAfter = [&](int32_t sqlcode) {
            library.outcomes[c.call] = {sqlcode};
            // The password is put in anew for each run, so the second does not depend on what the
            // first left.
            return runCommand(c.code, c.parm.put(c.password, "secret"), {}, 1)
                .parm()
                .text(c.password);
        };
        // Six blanks for the six letters of "secret": the text is overwritten with spaces and
        // keeps its length.
        EXPECT_EQ(passwordAfter(-1), c.blanked ? "      " : "secret");
        EXPECT_EQ(passwordAfter(kPasswordNeeded), c.blankedWhenAskedFor ? "      " : "secret");
    }
}

// With prompting on, a warning that asks a question goes back to the user after a single call.
// With prompting off, the backend answers it itself by calling once more with the action that
// means "continue".
TEST_F(AdminCommands, AWarningIsContinuedOnceOrLeftToTheUser) {
    const struct {
        FileCommand command;
        std::string call;
        // Index of the argument that carries the action, counted from 0: for sqlubkup it is the
        // fifth one.
        size_t actionArgument;
        uintptr_t continueAction;
        // Codes that lead to a second call when nobody can be asked; those in `others` must not.
        std::vector<int32_t> questions;
        std::vector<int32_t> others;
    } cases[] = {
        {kBackup, "sqlubkup", 4, 2, {2541, kPasswordNeeded}, {0, -1}},
        {kRestore,
         "sqlursto",
         5,
         2,
         {2519, kPasswordNeeded},
         {0, 2517, 2520, 2521, 2540, 2541, 2563}},
        {kLoad, "sqluload_api", 8, 2, {3108, kPasswordNeeded}, {0, 3107}},
        {kRollforward, "sqlurllf_api", 1, 12, {3799, kPasswordNeeded}, {0, 3798}},
    };
    using Actions = std::vector<uintptr_t>;
    for (const auto& c : cases) {
        auto actionsAfter = [&](int32_t sqlcode, bool prompting) {
            Actions actions;
            library.scripts[c.call] = [&](auto& call) {
                // One entry per call, so the length of the list is the number of calls.
                actions.push_back(call.arguments[c.actionArgument]);
            };
            // Two equal outcomes: the second call meets the same question again, and a third call
            // would show in the list.
            library.outcomes[c.call] = {sqlcode, sqlcode};
            options().prompting = prompting;
            EXPECT_EQ(runCommand(c.command.code, c.command.parm(), {"list"}, 1).sqlcode(), sqlcode);
            return actions;
        };
        for (int32_t sqlcode : c.questions) {
            SCOPED_TRACE(c.call + " " + std::to_string(sqlcode));
            EXPECT_EQ(actionsAfter(sqlcode, true), Actions{0});
            // The extra block stays allocated while the user's answer is awaited, except for
            // rollforward, which releases it at once.
            EXPECT_EQ(allocations.live, c.command.code == kRollforward.code ? 0 : 1);
            EXPECT_EQ(actionsAfter(sqlcode, false), (Actions{0, c.continueAction}));
            // The count also includes a block that the prompting run before left waiting, so a new
            // command must release that one too.
            EXPECT_EQ(allocations.live, 0);
        }
        for (int32_t sqlcode : c.others) {
            EXPECT_EQ(actionsAfter(sqlcode, false), Actions{0}) << sqlcode;
        }
    }
}

// The first run ends in a question and keeps its five blocks. The reply is then sent back as the
// next command, with one word cleared that marks it as an answer. Its call must find the kept
// blocks, and afterwards they are released.
TEST_F(AdminCommands, ACommandSentAgainFindsItsBlocksAndThenReleasesThem) {
    const struct {
        FileCommand command;
        std::string call;
        int32_t question;
        size_t slot;
        size_t cleared;    ///< the word of the command block that tells it from a new command
        bool entersAgain;  ///< its call runs in the front end's directory once more
    } cases[] = {
        {kBackup, "sqlubkup", 2059, 0x68, at::kParm + 0x282, true},
        {kLoad, "sqluload_api", 2059, 8, at::kParm + 0xae6e, false},
        {kCreate, "sqlecrea_api", kPasswordNeeded, 0x550, at::kPwprompt + 2, true},
    };
    options().prompting = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        std::string seen;
        watchSlots(c.call, {c.slot}, seen);
        library.outcomes[c.call] = {c.question};
        // The whole command block as the front end gets it back, not just the parameters:
        // `cleared` counts from its start.
        Image reply =
            runCommand(c.command.code, c.command.parm().put32(c.slot, kForeign), fiveBlocks(), 1)
                .reply();
        // The directory is left even while a question is open.
        EXPECT_TRUE(statements.takeLog().ends_with("reply\ncd /\n"));
        EXPECT_EQ(allocations.live, 5);

        seen.clear();
        serve(reply.put16(c.cleared, 0));
        // No blocks come with the second command, so b0 can only be the one kept from the first.
        EXPECT_EQ(seen, "b0");
        std::string log = statements.takeLog();
        // Load makes its second call without entering the directory again, while backup and create
        // enter it once more.
        EXPECT_EQ(log.starts_with("cd /home\n"), c.entersAgain) << log;
        EXPECT_TRUE(log.ends_with("reply\ncd /\n"));
        EXPECT_EQ(allocations.live, 0);
    }
}

// A restore with 1 at 0x76c has its parameters saved; one with 2 or 3 there runs with the saved
// ones, provided that the database name matches.
TEST_F(AdminCommands, ARestoreResumesWithTheSavedParameters) {
    std::string media;
    watchSlots("sqlursto", {0x154}, media);
    runCommand(53, kRestore.parm().put(0, "SALES").put32(0x30, 7).put(0x14c, "L").put16(0x76c, 1),
               fiveBlocks(), 1);
    EXPECT_EQ(media, "b0");
    statements.takeLog();

    // Both kinds run after one another, so a resumed restore must leave the saved parameters in
    // place for the next.
    for (int kind : {2, 3}) {
        runCommand(53,
                   kRestore.parm().put(0, "SALES").put32(0x30, 8).put16(0x38, 4).put16(0x76c, kind),
                   {}, 1);
        // The 7 is the saved value and wins over the 8 sent now, while the action 4 at 0x38 comes
        // from the new block.
        EXPECT_TRUE(statements.takeLog().starts_with("sqlursto(P+0, P+9, 7, 0, 0, 4, "));
        EXPECT_EQ(media, "0") << "the first reply has released the block";
    }

    // Nothing was saved for "STOCK": no call is made, and the word at 0x770 reports it. The block
    // names no directory, so "cd /home" is missing from the log.
    Exchange other = runCommand(53, Image().put(0, "STOCK").put16(0x76c, 2));
    EXPECT_EQ(statements.takeLog(), "reply\ncd /\n");
    EXPECT_EQ(other.parm().get32(0x770), 1U);
}

TEST_F(AdminCommands, RollforwardReportsAfterItsReply) {
    // Two calls belong to the first command, since 3799 is continued with a second one. The -1 is
    // left for the second command.
    library.outcomes["sqlurllf_api"] = {3799, 0, -1};
    library.scripts["sqlurllf_api"] = [](const LibraryCall& call) {
        call.store(4, "first");
        // Exactly 16 characters, so the report has to stop at the size of the field and not look
        // for a zero.
        call.store(5, "sixteen, no end.");
        call.store(6, "third");
        // The report takes the 26 letters; the two question marks behind them must not appear.
        call.store(7, "abcdefghijklmnopqrstuvwxyz??");
        // The unprinted area is filled last and to its end: were it shorter, a text would show it.
        call.store(2, std::string(36, '?'));
    };
    EXPECT_EQ(runCommand(55, Image("SALES")).transcript(),
              "<reply 0>\n\n"
              "<1>Roll forward of database SALES\n"
              " Result 1        = first\n"
              " Results 2 and 3 = sixteen, no end., third\n"
              " Result 4        = abcdefghijklmnopqrstuvwxyz\n"
              "<last 1>\n");
    // A failed rollforward gets its reply and no report.
    EXPECT_EQ(runCommand(55).transcript(), "<reply -1>\n");
}

// The steps build on one another. A warning counts as attached, a failed attach keeps the previous
// server, and a detach sets type and signature back even though its call fails.
TEST_F(AdminCommands, AttachAndDetachTrackTheServer) {
    const struct {
        int code;
        int32_t sqlcode;
        std::string product;
        std::string signature;
        std::string after;
    } steps[] = {
        {0, 1, "QVEK/MIRA", "SQL02010", "4 SQL02010"},
        {0, -1, "QVEK/PINE", "SQL02011", "4 SQL02010"},
        {0, 0, "OTHER", "ABC01000", "4 ABC01000"},
        {12, -1, "", "", "6 SQL02012"},
    };
    for (const auto& step : steps) {
        library.outcomes = {{"sqleatin_api", {step.sqlcode}}, {"sqledtin_api", {step.sqlcode}}};
        library.scripts["sqleatin_api"] = [&](auto&) {
            // The byte 0xFF separates the tokens of an SQLCA, so four of them make the product the
            // fifth token, behind four empty ones.
            std::string tokens = "\xFF\xFF\xFF\xFF" + step.product;
            // copy() returns the number of bytes it copied, which makes sqlerrml match the text.
            commandSqlca().sqlerrml = tokens.copy(commandSqlca().sqlerrmc, tokens.size());
            padText(commandSqlca().sqlerrp, step.signature);
        };
        runCommand(step.code);
        EXPECT_EQ(std::to_string(int(clpbGlob.srvtype_inst)) + " " + clpbGlob.srv_signature,
                  step.after);
    }
}

// The library may return more entries than the block has room for. The block takes at most 256 of
// them, but the count in its first word stays what the library said.
TEST_F(AdminCommands, IndoubtListsAreCutToTheirArea) {
    const struct {
        int code;
        std::string call;
        size_t first;
        size_t entrySize;
    } cases[] = {{31, "sqlcspqy", 0x10, 248}, {32, "sqlxhqry", 4, 208}};
    // Sized for the larger entry, so that it also covers 300 of the 208-byte ones.
    const std::string entries(300 * 248, 'e');
    for (const auto& c : cases) {
        for (size_t count : {2, 300}) {
            library.scripts[c.call] = [&](const LibraryCall& call) {
                *call.pointer<const char*>(0) = entries.data();
                call.store(1, integerValue(count));
            };
            // The area fits exactly: 16 + 256 * 248 = 63504 bytes for command 31. For command 32
            // it ends at 4 + 256 * 208 = 0xd004, where its action field lies.
            Image expected = Image(63504).put32(0, count);
            expected.put(c.first, entries.substr(0, std::min<size_t>(count, 256) * c.entrySize));
            // Comparing the complete block also catches a write behind the last entry that is
            // kept.
            EXPECT_TRUE(runCommand(c.code).parm().bytes == expected.bytes) << c.call << count;
        }
    }
}

// The action names an entry by a number that starts at 1. Its status changes when the library call
// succeeds and stays as it was when the call fails or the action is unknown.
TEST_F(AdminCommands, IndoubtActionsUpdateTheStatusOfTheirEntry) {
    const struct {
        int code;
        uint32_t action;
        int32_t sqlcode;
        std::string call;
        char before;
        char after;
    } cases[] = {
        {31, 1, 0, "sqlxhcom(P+108, ca)\n", 'P', 'C'},
        {31, 2, 0, "sqlxhrol(P+108, ca)\n", 'P', 'R'},
        {31, 3, 0, "", 'P', 'P'},
        {32, 1, 0, "sqlxhcom(P+d8, ca)\n", 'P', 'X'},
        {32, 1, -1, "sqlxhcom(P+d8, ca)\n", 'P', 'P'},
        {32, 2, 0, "sqlxhrol(P+d8, ca)\n", 'P', 'Y'},
        {32, 2, 0, "sqlxhrol(P+d8, ca)\n", 'E', 'F'},
        {32, 3, 0, "sqlxhfrg(P+d8, ca)\n", 'X', 'F'},
        {32, 4, 0, "", 'P', 'P'},
    };
    for (const auto& c : cases) {
        // Command 31 keeps the action ahead of its entries, command 32 behind them. The entry
        // number follows four bytes later in both.
        size_t action = c.code == 31 ? 4 : 0xd004;
        // The status byte of the second entry, which starts at 0x10 + 248 = 0x108 or at 4 + 208 =
        // 0xd4.
        size_t status = c.code == 31 ? 0x108 + 246 : 0xd4 + 198;
        library.outcomes["sqlxhcom"] = {c.sqlcode};
        Image parm =
            Image().put32(0, 2).put32(action, c.action).put32(action + 4, 2).put8(status, c.before);
        EXPECT_EQ(runCommand(c.code, parm).parm().get8(status), c.after) << c.call;
        EXPECT_EQ(statements.takeLog(), c.call + "reply\n");
    }
    // The two unknown actions, 3 for command 31 and 4 for command 32, make no call but leave a
    // trace.
    EXPECT_EQ(library.traced, "65.2=00000003 65.2=00000004 ");
}

// A block for command 66 or 67 begins with one presence byte per parameter, and the values follow
// at fixed offsets. The first run ties each byte to its token and offset; the second checks the
// order in which the entries reach the library.
TEST_F(AdminCommands, UpdatesListTheParametersThatArePresent) {
    std::string listed;
    auto list = [&](size_t countArgument) {
        // The index is copied because the returned script outlives this call, while `listed` is
        // shared by both scripts.
        return [&listed, countArgument](const LibraryCall& call) {
            // The entry array is the argument right behind the count: arguments 1 and 2 of
            // sqlfudb, 0 and 1 of sqlfusys.
            std::span entries(call.pointer<ConfigEntry>(countArgument + 1),
                              call.arguments[countArgument]);
            for (const ConfigEntry& entry : entries) {
                char text[32];
                // The value pointer has to lie inside the command's own parameter block, so its
                // distance from the start is the field's offset.
                ptrdiff_t offset = static_cast<uint8_t*>(entry.value) - clpbGlob.cmdcb.parm;
                listed += TextWriter(text).format("%d@%tx ", entry.token.get(), offset).text();
            }
        };
    };
    library.scripts = {{"sqlfudb", list(1)}, {"sqlfusys", list(0)}};
    // Each presence byte alone, as "byte:token@offset"; "-" where the byte is not looked at.
    auto oneByOne = [&](int code, size_t presenceBytes) {
        std::string entries;
        for (size_t byte = 0; byte < presenceBytes; ++byte) {
            runCommand(code, Image().put8(byte, 1));
            // No call leaves `listed` empty and gives "-", as for bytes 7 and 33 of command 66.
            entries += std::to_string(byte) + ":" + (listed.empty() ? "- " : listed);
            listed.clear();
        }
        return entries;
    };
    EXPECT_EQ(oneByOne(66, 43),
              "0:51@2c 1:25@2e 2:47@30 3:90@34 4:38@3c 5:56@38 6:22@3e 7:- 8:50@42 9:54@44 "
              "10:42@48 11:40@4a 12:57@4c 13:46@50 14:9@250 15:30@254 16:35@256 17:1@258 "
              "18:34@25a 19:33@25c 20:18@25e 21:16@260 22:23@262 23:17@264 24:6@266 25:3@268 "
              "26:15@26a 27:32@26c 28:20@26e 29:36@a6c 30:37@a6e 31:39@a70 32:48@a72 33:- "
              "34:31@a76 35:43@a78 36:41@a7a 37:5@a7c 38:52@a80 39:45@a84 40:53@a88 41:24@a8a "
              "42:55@a8c ");
    // The 60 presence bytes take up offsets 0 to 0x3b, so the first value stands directly behind
    // them at 0x3c.
    EXPECT_EQ(oneByOne(67, 60),
              "0:94@3c 1:95@7d 2:93@be 3:26@100 4:61@102 5:15@104 6:78@108 7:18@10c 8:77@110 "
              "9:42@150 10:27@154 11:28@302 12:30@334 13:31@336 14:32@338 15:33@33a 16:34@33c "
              "17:35@33e 18:29@340 19:64@342 20:65@344 21:40@4f2 22:75@4f4 23:74@6f2 24:73@8f0 "
              "25:72@8f2 26:41@8f4 27:47@8f6 28:20@956 29:71@958 30:81@960 31:12@964 32:13@968 "
              "33:80@96c 34:60@970 35:45@972 36:43@974 37:79@978 38:7@97a 39:6@98a 40:48@98c "
              "41:44@9ec 42:49@9f0 43:19@9f4 44:68@9f8 45:76@9fa 46:1@bf8 47:21@bfc 48:90@c00 "
              "49:92@c04 50:91@c10 51:17@c14 52:24@c18 53:39@c34 54:63@c54 55:62@c74 56:67@c94 "
              "57:66@ca4 58:25@cca 59:69@d4a ");

    // Every byte present, and not only as 1: the entries come in the library's order.
    auto allPresent = [&](int code, size_t presenceBytes) {
        // 0x80 is negative where char is signed, so a test for 1 or for a value above 0 could miss
        // it.
        runCommand(code, Image().put(0, std::string(presenceBytes, '\x80')));
        // Hands the list over and empties it for the next command.
        return std::exchange(listed, "");
    };
    // Not the order of the presence bytes: 38@3c belongs to byte 4 but comes after 6@266, which
    // belongs to byte 24. With bytes 7 and 33 ignored, 41 entries remain of 43.
    EXPECT_EQ(allPresent(66, 43),
              "51@2c 25@2e 47@30 90@34 56@38 22@3e 50@42 42@48 57@4c 46@50 9@250 30@254 35@256 "
              "37@a6e 39@a70 1@258 34@25a 33@25c 18@25e 16@260 17@264 23@262 6@266 38@3c 3@268 "
              "15@26a 55@a8c 32@26c 20@26e 36@a6c 48@a72 31@a76 40@4a 43@a78 41@a7a 5@a7c 52@a80 "
              "45@a84 53@a88 54@44 24@a8a ");
    EXPECT_EQ(allPresent(67, 60),
              "94@3c 95@7d 93@be 26@100 61@102 15@104 78@108 18@10c 42@150 27@154 28@302 77@110 "
              "40@4f2 75@4f4 74@6f2 73@8f0 72@8f2 41@8f4 20@956 47@8f6 48@98c 71@958 81@960 "
              "60@970 12@964 13@968 80@96c 45@972 43@974 79@978 29@340 33@33a 34@33c 35@33e "
              "31@336 32@338 30@334 64@342 65@344 7@97a 6@98a 44@9ec 49@9f0 19@9f4 68@9f8 76@9fa "
              "1@bf8 21@bfc 90@c00 92@c04 91@c10 17@c14 24@c18 39@c34 63@c54 62@c74 67@c94 "
              "66@ca4 25@cca 69@d4a ");
}

}  // namespace
