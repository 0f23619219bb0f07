// What the statement run time and the database server agree on beyond what the remote request
// driver fixes: the requests, the use of their areas, and the SQLCODEs that come of them.
#pragma once

#include <initializer_list>
#include <string_view>

#include "vek/request.h"
#include "vek/sqlcodes.h"

namespace statementRequest {

inline constexpr uint16_t kExecute = 4;
inline constexpr uint16_t kCommit = kSplittable1;
inline constexpr uint16_t kRollback = kSplittable2;
inline constexpr uint16_t kPrepare = kDescribeSecondForm;
inline constexpr uint16_t kBind = 16;              ///< the text is the isolation level
inline constexpr uint16_t kGatherStatistics = 17;  ///< the text is the table's name

// The server gives the other types of the driver these meanings:
// - kInputWithoutData describes the input variables meant for a prepared section, without their
//   values: the outcome says whether they can give the statement its parameters.
// - kInputNames: the text names a table, the input area its columns: the outcome says whether the
//   table has them all.
// - kCompound: each statement's tag is a section prepared before. They run in turn until one
//   fails; the first failure, or else the first warning, is the outcome, and each query among
//   them gives its first row. kCompoundSecondForm is not offered.
// - kCompoundResults gives a CompoundResult for each statement of the last compound request that
//   ran, and as its word the number of the one that failed, counted from 1, or 0.

}  // namespace statementRequest

/// What one statement of a compound request came to.
struct CompoundResult {
    sqlca outcome;
    be32 section;
    be32 changedRows;
    uint8_t unused[kCompoundResultSize - sizeof(sqlca) - 2 * sizeof(be32)];
};
static_assert(sizeof(CompoundResult) == kCompoundResultSize);

namespace area {

inline constexpr size_t kText = 5;
inline constexpr size_t kCreator = kFirstName;
inline constexpr size_t kPackage = kSecondName;
inline constexpr size_t kToken = kCursorExtra;
inline constexpr size_t kDatabase = 12;  ///< start; the client word then is the code page
/// A be32: the interrupts sent before this request. Only a later one is meant for it, so one that
/// overtakes its request is not lost, and one that comes too late does not hit the next.
inline constexpr size_t kInterruptCount = 14;

}  // namespace area

/// A package's sections, and those among them whose cursors outlive a commit.
inline constexpr uint16_t kSectionCount = 203;
inline constexpr uint16_t kFirstHeldSection = 101;
inline constexpr uint16_t kLastHeldSection = 200;

/// The product signature of this library and its server.
inline constexpr std::string_view kProductSignature = "SQL02012";

/// Words of `sqlerrd`: after a start, and after a request that may change data.
inline constexpr size_t kExpansionFactorWord = 1;
inline constexpr size_t kChangedRowsWord = 2;
inline constexpr size_t kUncommittedWord = 3;  ///< 1 while there are changes to commit

namespace sqlcode {

inline constexpr int32_t kValueCut = 9101;
inline constexpr int32_t kValueRounded = 9102;

inline constexpr int32_t kBadStatement = -9101;
inline constexpr int32_t kNotAllowed = -9102;
inline constexpr int32_t kConstraintViolated = -9103;
inline constexpr int32_t kLocked = -9104;
inline constexpr int32_t kEngineFailure = -9105;
inline constexpr int32_t kRolledBack = -9106;
inline constexpr int32_t kUnfitValue = -9107;
inline constexpr int32_t kNullWithoutIndicator = -9108;
inline constexpr int32_t kNotPositioned = -9109;
inline constexpr int32_t kUnknownDatabase = -9110;
inline constexpr int32_t kDirectoryFailure = -9111;
inline constexpr int32_t kServerUnreachable = -9112;
inline constexpr int32_t kUncommittedChanges = -9113;
inline constexpr int32_t kNotConnectedThere = -9114;

}  // namespace sqlcode

constexpr std::string_view sqlstateOf(int32_t code) {
    switch (code) {
        case 0: return "00000";
        case sqlcode::kValueRounded: return "01000";
        case sqlcode::kValueCut: return "01004";
        case sqlcode::kNoMoreRows: return "02000";
        case sqlcode::kBadDescriptor: return "07002";
        case sqlcode::kDirectoryFailure:
        case sqlcode::kServerUnreachable: return "08001";
        case sqlcode::kNoConnection:
        case sqlcode::kNotConnectedThere:
        case sqlcode::kNotConnected: return "08003";
        case sqlcode::kUnknownDatabase: return "08004";
        case sqlcode::kCommunicationError:
        case sqlcode::kConnectionLost: return "08006";
        case sqlcode::kNotAvailable: return "0A000";
        case sqlcode::kUnfitValue: return "22000";
        case sqlcode::kNullWithoutIndicator: return "22002";
        case sqlcode::kConstraintViolated: return "23000";
        case sqlcode::kCursorNotOpen:
        case sqlcode::kCursorAlreadyOpen:
        case sqlcode::kNotPositioned: return "24000";
        case sqlcode::kUncommittedChanges: return "25000";
        case sqlcode::kPasswordNeeded:
        case sqlcode::kBadCredentials: return "28000";
        case sqlcode::kRolledBack: return "40000";
        case sqlcode::kBadStatement:
        case sqlcode::kNotAllowed: return "42000";
        case sqlcode::kInterrupted: return "HY008";
        default: return "HY000";
    }
}

/// A whole area for an SQLCODE and its tokens, which are cut where the field ends.
inline sqlca makeOutcome(int32_t code, std::initializer_list<std::string_view> tokens = {}) {
    sqlca ca = makeSqlca(code);
    padText(ca.sqlerrp, kProductSignature);
    padText(ca.sqlstate, sqlstateOf(code));
    char text[sizeof ca.sqlerrmc + 1];
    TextWriter joined(text);
    for (const std::string_view& token : tokens) {
        joined.append(kTokenSeparator, &token == tokens.begin() ? 0 : 1).append(token);
    }
    padText(ca.sqlerrmc, joined.text());
    ca.sqlerrml = static_cast<int16_t>(joined.size());
    return ca;
}
