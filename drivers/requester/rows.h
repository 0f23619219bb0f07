// Reading a row: its outcome, and its values into the caller's variables.
#pragma once

#include "requester/block_stream.h"
#include "vek/request.h"

/// The flags that lead a reply and each row of a block.
namespace replyFlag {

inline constexpr uint16_t kReleaseUnheld = 0x0001 | 0x0800;
inline constexpr uint16_t kReleaseAll = 0x0002 | 0x0400;
inline constexpr uint16_t kHeld = 0x0008;
inline constexpr uint16_t kBlocked = 0x0010;
inline constexpr uint16_t kReleaseThis = 0x0080;

}  // namespace replyFlag

/// Reads the reply flags, which it returns, and the outcome into the stream's SQLCA.
uint16_t sqlcp_get_ca_retcode(sqlcp_reply& in);

/// Reads one row into `target`. The row of a cursor block is in the form of that block's
/// description and gets converted; any other is in the form of `target`, which it then needs.
sqlcp_retflags sqlcp_get_data(sqlcp_reply& in, const sqlda* target, const sqlcp_ccb* cursor);

SQLRXNLS conversionContext(int16_t codePage);
