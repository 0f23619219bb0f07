// Builds the file-space verbs and reads the responses to a file-space query.
#include "session/file_space_verbs.h"

#include <algorithm>

#include "messages/session.h"
#include "services/local_format.h"
#include "session/logged_steps.h"
#include "session/transaction.h"
#include "session/verb_builder.h"

namespace {

struct FsAddVerb {
    static constexpr VerbType kType = VerbType::fsAdd;
    VerbHeader header;
    VarFieldDesc name;
    VarFieldDesc type;
    VarFieldDesc information;
    uint8_t drive;
    be16 attributeWord;
    be64 occupancy;
    be64 capacity;
};
// The struct is the layout of the verb's fixed part, so a changed size means that a field or
// padding has moved what the server reads.
static_assert(sizeof(FsAddVerb) == 35);

struct FsUpdVerb {
    static constexpr VerbType kType = VerbType::fsUpd;
    VerbHeader header;
    be32 fsId;
    be16 actions;
    VarFieldDesc name;
    VarFieldDesc type;
    VarFieldDesc information;
    uint8_t drive;
    be64 occupancy;
    be64 capacity;
};
static_assert(sizeof(FsUpdVerb) == 39);

struct FsDelVerb {
    static constexpr VerbType kType = VerbType::fsDel;
    VerbHeader header;
    be32 fsId;
    Repository repository;
};
static_assert(sizeof(FsDelVerb) == 9);

struct FsQryVerb {
    static constexpr VerbType kType = VerbType::fsQry;
    VerbHeader header;
    VarFieldDesc node;
    VarFieldDesc pattern;
};

/// Whether the query in hand has delivered a file space.
bool gotOneGoodFSResp;

// The messages print a 64-bit size as two 32-bit halves: 0x100000002 gives 1 and 2.
constexpr uint32_t highWord(uint64_t number) { return number >> 32; }
constexpr uint32_t lowWord(uint64_t number) { return static_cast<uint32_t>(number); }
constexpr char shownDrive(uint8_t drive) { return drive != 0 ? drive : ' '; }

// Logs and refuses NULL_FSID, so that cuFSUpd and cuFSDel return before they build a verb.
bool isFileSpace(uint32_t fsId) {
    if (fsId == NULL_FSID) trLogPrintf(tr::kSession, "Assertion failed: fsID != NULL_FSID\n");
    return fsId != NULL_FSID;
}

/// Sends a verb as a transaction of its own and returns its outcome.
template <typename Verb>
int transact(Session& session, VerbBuilder<Verb>& verb, Message<int> unbegun, Message<int> unsent,
             Message<int> unended) {
    if (int code = sendInNewTxn(session, verb, unbegun, unsent)) return code;
    Vote vote = Vote::commit;
    uint8_t reason = 0;
    // The server may still abort a transaction that was sent and ended without an error. A zero
    // code is therefore not enough, and the vote that cuEndTxn fills in decides the outcome.
    if (int code = logFailure(cuEndTxn(session, vote, reason), unended)) return code;
    return vote == Vote::abort ? abortCode(reason) : 0;
}

int endOfList(const EndTxnVerb& end) {
    // Skipped responses do not set gotOneGoodFSResp, so a list of three file spaces that were all
    // skipped ends with kNoMatch, just like an empty one.
    if (end.vote != Vote::abort) return gotOneGoodFSResp ? rc::kFinished : rc::kNoMatch;
    // An abort for want of a match is an ordinary answer and is not logged as a failure.
    if (end.reason != rc::kNoMatch) trNlsLogPrintf(tr::kSession, msg::kFsQryAborted, end.reason);
    return abortCode(end.reason);
}

/// Returns how many bytes of the information the entry holds.
size_t readEntry(VerbReader& verb, FsTentry& entry, FsFields wanted) {
    auto response = verb.fixed<FsQryRespVerb>();
    // Replaces the whole entry, so that nothing of an earlier response survives, neither its name
    // nor its cut mark. The response may turn out to be malformed; the caller checks verb.ok()
    // before it uses the entry.
    entry = {.number = response.number,
             .drive = response.drive,
             .attributeWord = response.attributeWord,
             .firstDate = response.firstDate,
             .secondDate = response.secondDate};
    // Refusing a longer name or type than an entry holds would shut the node out, since every
    // sign-on loads the table.
    if (wanted == FsFields::all) {
        verb.cutText(response.name, entry.name);
        // A text shorter than its field has lost its end. fsEntryNamed passes over entries marked
        // like this.
        entry.nameIsCut = strlen(entry.name) != verb.field(response.name).size();
    }
    verb.cutText(response.type, entry.type);
    // Copies no more than the entry has room for; the count lets traceEntry dump just the bytes
    // that were filled.
    return copyBytes(entry.informationHead, verb.field(response.information));
}

void traceEntry(const FsTentry& entry, size_t informationLength, FsFields wanted) {
    DateText first = localText(entry.firstDate);
    DateText second = localText(entry.secondDate);
    trNlsPrintf(tr::kVerbInfo, msg::kFsQryRespEntry, wanted == FsFields::all ? entry.name : "<>",
                entry.number, entry.type, shownDrive(entry.drive));
    trNlsPrintf(tr::kVerbInfo, msg::kFsQryRespFirstDate, first.date, first.time,
                entry.attributeWord);
    trNlsPrintf(tr::kVerbInfo, msg::kFsQryRespSecondDate, second.date, second.time);
    if (wanted != FsFields::none) {
        trPrintStr({entry.informationHead, informationLength}, DumpMode::hex);
    }
    trPrint("\n");
}

}  // namespace

int cuFSAdd(Session& session, const FsRegistration& space) {
    trNlsPrintf(tr::kVerbInfo, msg::kFsAddNames, space.name, space.type, shownDrive(space.drive));
    trNlsPrintf(tr::kVerbInfo, msg::kFsAddSizes, space.attributeWord, highWord(space.occupancy),
                lowWord(space.occupancy), highWord(space.capacity), lowWord(space.capacity));
    // Refused before a transaction is begun, so the caller has nothing to undo.
    if (space.name.size() > kMaxFsNameLength) return rc::kInvalidArgument;

    VerbBuilder<FsAddVerb> verb(session);
    // Each add call returns the descriptor of the bytes that it stored, and the descriptor goes
    // into the fixed part.
    verb->name = verb.addText(space.name);
    verb->type = verb.addText(space.type);
    verb->information = verb.add(space.information);
    verb->drive = space.drive;
    verb->attributeWord = space.attributeWord;
    verb->occupancy = space.occupancy;
    verb->capacity = space.capacity;
    return transact(session, verb, msg::kFsAddUnbegun, msg::kFsAddUnsent, msg::kFsAddUnended);
}

int cuFSUpd(Session& session, uint32_t fsId, const FsUpdate& update) {
    uint64_t capacity = update.capacity.value_or(0);
    uint64_t occupancy = update.occupancy.value_or(0);
    trNlsPrintf(tr::kVerbInfo, msg::kFsUpdNames, fsId, update.actions, update.name.value_or("--"),
                update.type.value_or("---"));
    trNlsPrintf(tr::kVerbInfo, msg::kFsUpdSizes, highWord(capacity), lowWord(capacity),
                highWord(occupancy), lowWord(occupancy), shownDrive(update.drive.value_or('-')));
    if (!isFileSpace(fsId) || update.name.value_or("").size() > kMaxFsNameLength) {
        return rc::kInvalidArgument;
    }

    VerbBuilder<FsUpdVerb> verb(session);
    verb->fsId = fsId;
    // Passed on as given: nothing here compares `actions` with the fields that are present. An
    // absent drive, occupancy or capacity is sent as zero, so the caller has to keep the two in
    // step.
    verb->actions = update.actions;
    if (update.name) verb->name = verb.addText(*update.name);
    if (update.type) verb->type = verb.addText(*update.type);
    if (update.information) verb->information = verb.add(*update.information);
    verb->drive = update.drive.value_or(0);
    verb->occupancy = occupancy;
    verb->capacity = capacity;
    return transact(session, verb, msg::kFsUpdUnbegun, msg::kFsUpdUnsent, msg::kFsUpdUnended);
}

int cuFSDel(Session& session, uint32_t fsId, Repository repository) {
    trNlsPrintf(tr::kVerbInfo, msg::kFsDelArguments, fsId, repositoryName(repository));
    if (!isFileSpace(fsId)) return rc::kInvalidArgument;

    VerbBuilder<FsDelVerb> verb(session);
    verb->fsId = fsId;
    verb->repository = repository;
    return transact(session, verb, msg::kFsDelUnbegun, msg::kFsDelUnsent, msg::kFsDelUnended);
}

int cuFSQry(Session& session, std::string_view node, std::string_view pattern) {
    // The flag is shared by the whole process, not kept per session, so the responses to two
    // queries must not be read in turns.
    gotOneGoodFSResp = false;
    trNlsPrintf(tr::kVerbInfo, msg::kFsQryArguments, node, pattern);

    VerbBuilder<FsQryVerb> verb(session);
    verb->node = verb.addUpperText(node);
    verb->pattern = verb.addPattern(pattern);
    // The transaction is left open. The caller has to read with cuGetFSQryResp until it returns a
    // nonzero code, or give up through abandonFsList, before it sends anything else.
    return sendInNewTxn(session, verb, msg::kFsQryUnbegun, msg::kFsQryUnsent);
}

// Hands out one file space per call with code 0. A nonzero code ends the list: kFinished after at
// least one file space was delivered, kNoMatch when none was, or the code of an abort or failure.
int cuGetFSQryResp(Session& session, FsTentry& entry, FsFields wanted) {
    VerbReader verb(session);
    while (true) {
        if (int code = logFailure(verb.receive(), msg::kFsQryRespUnread)) return code;
        if (verb.type() == VerbType::endTxn) {
            auto end = verb.fixed<EndTxnVerb>();
            return verb.ok() ? endOfList(end) : rejectVerb(verb, msg::kFsQryRespExpected);
        }
        // The server's EndTxn still follows a response that is malformed or out of place.
        size_t informationLength = readEntry(verb, entry, wanted);
        if (!verb.ok()) {
            return abandonFsList(session, rejectVerb(verb, msg::kFsQryRespExpected), verb.type());
        }

        // Only a drive of zero or '/' is handed out. Another one, such as 'C', is traced and the
        // loop reads on. If the list ends right after it, `entry` still holds the skipped file
        // space, so its contents count only when 0 is returned.
        if (entry.drive == 0 || entry.drive == '/') {
            gotOneGoodFSResp = true;
            if (tracing(tr::kVerbInfo)) traceEntry(entry, informationLength, wanted);
            return 0;
        }
        trNlsPrintf(tr::kVerbInfo, msg::kFsQryRespSkipped, entry.name, entry.type);
    }
}

int abandonFsList(Session& session, int code, VerbType received) {
    return cuFlushAfter(session, received, code);
}
