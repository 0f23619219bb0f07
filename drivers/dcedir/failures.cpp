// Fills condition records and writes first-failure records.
#include "failures.h"

#include "descriptors.h"

namespace {

constexpr int kCallFailedMessage = 5800;
constexpr int kUnreadEntryMessage = 5805;

/// In a first-failure record it follows each token, and once more the last.
constexpr char kTokenEnd = '\xFF';

}  // namespace

// Token n starts n fields into the record, but its room reaches to the end of all the fields.
// There must be no more tokens than fields; after the last possible one, `room` is just empty.
void fillCondition(sqleds_cond* cond, std::initializer_list<std::string_view> tokens) {
    cond->category = sqleds_cond::kCommunication;
    cond->tokenCount = tokens.size();
    // The longest security name needs more than one field, and is the only token then.
    std::span<char> room(reinterpret_cast<char*>(&cond->tokens), sizeof cond->tokens);
    for (std::string_view token : tokens) {
        copyText(room, token);
        room = room.subspan(sizeof cond->tokens[0]);
    }
}

// Gives kCallFailed in every case, so callers can return it directly. `digits` holds the longest
// 32-bit number, -2147483648, and a terminator.
int callFailed(std::string_view call, int32_t code, sqleds_cond* cond) {
    char digits[12];
    fillCondition(cond, {"DCE", "XDS/XOM", call, TextWriter(digits).format("%d", code).text()});
    return dirRc::kCallFailed;
}

int Trace::failed(uint8_t probe, int rc) {
    error(probe, rc);
    return result(rc);
}

int Trace::failed(uint8_t probe, std::string_view text, int rc) {
    error(probe, text);
    return result(rc);
}

int Trace::badData(uint8_t probe, Reason reason, sqleds_cond* cond) {
    // Room for three digits and a terminator, so reason numbers have to stay below 1000.
    char digits[4];
    fillCondition(cond, {TextWriter(digits).format("%d", static_cast<int>(reason)).text()});
    error(probe, static_cast<int>(reason));
    return result(dirRc::kBadData);
}

int Trace::logFailedCall(uint8_t probe, std::string_view call, int32_t code, sqleds_cond* cond) {
    // Fills the condition first; the record below is built from its tokens, so both tell the same.
    int rc = callFailed(call, code, cond);
    // Each token's end mark takes the place of its terminator in the field. The 2 extra bytes are
    // for the repeated last mark and the final terminator.
    char room[sizeof cond->tokens + 2];
    TextWriter tokens(room);
    for (size_t i = 0; i < cond->tokenCount; ++i) {
        tokens.append(conditionToken(*cond, i)).append(kTokenEnd);
    }
    sqltfast2(component, function, probe, kCallFailedMessage, tokens.append(kTokenEnd).text());
    return result(rc);
}

void Trace::logUnreadEntry(uint8_t probe, std::string_view name) const {
    char room[sizeof(DirectoryName) + 2];
    // The name is the only token and so also the last, which is why it gets both marks at once.
    sqltfast2(component, function, probe, kUnreadEntryMessage,
              TextWriter(room).append(name).append(kTokenEnd, 2).text());
}

int dcehandledserror(std::string_view call, DS_status status, sqleds_cond* cond) {
    Trace trace(Traced::handleStatus);
    // Takes over the status object and deletes it on every return, so the caller must not use it
    // afterwards.
    HeldObject held(status);
    Values problem;
    OM_return_code rc = problem.fetch(status, DS_PROBLEM);
    // If the problem cannot be read, the om_get is reported instead of `call`. Either way the
    // result is kCallFailed.
    if (rc != OM_SUCCESS || problem.count == 0) return trace.logFailedCall(160, "om_get", rc, cond);
    return trace.logFailedCall(150, call, problem[0].integer, cond);
}
