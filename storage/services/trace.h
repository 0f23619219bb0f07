// The trace: lines by class, written to the file that TRACEFILE names and nowhere else.
//
// The first argument of a call names the classes under which it writes. The test and the caller's
// file and line come with it:
//
//     trPrintf(tr::kComm, "TcpRead: %u bytes\n", count);
//     trNlsPrintf(tr::kGeneral | tr::kMemory, msg::kPoolUnknown, handle);
//     trNlsLogPrintf(tr::kSession, msg::kSendFailed, result);
//     if (tracing(tr::kCommDetail)) trPrintStr(block, DumpMode::groupedHex);
//
// No call changes errno.
#pragma once

#include <bit>
#include <cstdint>

#include "common/bytes.h"
#include "services/dump.h"
#include "services/message.h"

namespace tr {

/// The trace classes; each is an index of `Trace`.
enum Class : uint8_t {
    kError,
    kAdmin,
    kComm,
    kCommDetail,
    kConfig,
    kDirOps,
    kFileOps,
    kGeneral,
    kIncr,
    kLink,
    kMemory,
    kSession,
    kTxn,
    kNls,
    kCompress,
    kFs,
    kEnter,
    kMessages,
    kFileLists,
    kTrusted,
    kMemDetail,
    kAudit,
    kSmsDebug,
    kPolicy,
    kComm24,
    kComm25,
    kComm26,
    kInstr,
    kApi,
    kInstrClient,
    kInstrVerbose,
    kInstrClientDetail,
    kVerbAdmin,
    kVerbInfo,
    kTimestamp,
    kPrefix,
    kSessVerb,
    kFioAttribs,
    kWinUaeTrap,
    kExit,
    kSm,
    kSmVerbose,
    kNtRegistry,
    kDirDetail,
    kPid,
};
inline constexpr size_t kClassCount = 45;
static_assert(kPid + 1 == kClassCount);

/// Several classes, of which any one suffices.
struct Classes {
    uint64_t bits = 0;

    constexpr Classes() = default;
    constexpr Classes(Class one) : bits(uint64_t{1} << one) {}
};

constexpr Classes operator|(Classes a, Classes b) {
    a.bits |= b.bits;
    return a;
}
constexpr Classes operator|(Class a, Class b) { return Classes(a) | Classes(b); }

/// For lines that are written whenever a trace file is open.
inline constexpr Classes kAlways;

}  // namespace tr

/// 1 for each enabled class.
extern uint8_t Trace[tr::kClassCount];

inline bool tracing(tr::Classes classes) {
    for (uint64_t rest = classes.bits; rest != 0; rest &= rest - 1) {
        if (Trace[std::countr_zero(rest)]) return true;
    }
    return classes.bits == 0;
}

/// The classes and the place of a trace call. A helper that takes one and passes it on makes the
/// line name the helper's caller.
struct TraceSite {
    tr::Classes classes;
    const char* file;
    unsigned line;

    TraceSite(tr::Classes any, const char* inFile = __builtin_FILE(),
              unsigned atLine = __builtin_LINE())
        : classes(any), file(inFile), line(atLine) {}
    TraceSite(tr::Class one, const char* inFile = __builtin_FILE(),
              unsigned atLine = __builtin_LINE())
        : classes(one), file(inFile), line(atLine) {}
};

/// A trace line, cut at 1,023 characters. Returns the text's length; 0 when nothing is traced.
[[gnu::format(printf, 2, 3)]] int trPrintf(const TraceSite& site, const char* format, ...);

/// A line for the error log. It is traced as well under its classes or ERROR.
[[gnu::format(printf, 2, 3)]] int trLogPrintf(const TraceSite& site, const char* format, ...);

int trNlsVPrintf(const TraceSite& site, unsigned number, Inserts inserts);
int trNlsLogVPrintf(const TraceSite& site, unsigned number, Inserts inserts);

/// trPrintf with a repository message.
template <typename... Types>
int trNlsPrintf(const TraceSite& site, Message<Types...> message, Argument<Types>... values) {
    if (!tracing(site.classes)) return 0;
    return trNlsVPrintf(site, message.number, message.inserts(values...));
}

/// trLogPrintf with a repository message. Numbers below 10000 are only traced.
template <typename... Types>
int trNlsLogPrintf(const TraceSite& site, Message<Types...> message, Argument<Types>... values) {
    return trNlsLogVPrintf(site, message.number, message.inserts(values...));
}

/// Continue a line, without stamp or prefix. The caller tests the class.
[[gnu::format(printf, 1, 2)]] void trPrint(const char* format, ...);
void trPrintStr(Bytes bytes, DumpMode mode);

/// Marks where an unexpected verb would be logged. This library logs none.
inline void trLogVerb(const void* /*verb*/) {}
