// What goes back to the front end: the command block and lines of text. Every routine that sends
// returns kGoOn, kStop or kConversationLost; a handler ends at once with any result but kGoOn.
#pragma once

#include <string_view>

#include "backend/process/state.h"
#include "common/text.h"

/// Writes a message to the front end's queue, patiently while that is full. Returns the result of
/// the last attempt.
int clp_wque(const sqlo_msg_hdr* message);

/// Replies with the command block. The extra blocks are released first when `bpblk_flag` is 1.
int clp_send_cmdcb();

/// The reply to a command that is not run because its block is malformed: a text without its
/// terminator, or an index, offset or count out of range. It carries sqlcode::kMalformedCommand.
int refuseCommand();

/// Sends the text that stands in the line buffer, which stays as it is.
int clp_send_msgline(int catmsg, int lastline);

/// Starts a new text in the line buffer.
inline TextWriter newLine() { return TextWriter(clpbGlob.msgline.text); }

/// Sends a text as an ordinary line: no flag, not the last.
int sendText(std::string_view text);
inline int sendBlankLine() { return sendText("\n"); }

/// Ends a command's output. The message repeats the text of the line before it.
inline int sendClosingLine(int catmsg) { return clp_send_msgline(catmsg, 1); }
