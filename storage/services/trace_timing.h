// Where the time goes: the elapsed-time lines of INSTR and the network samples of INSTR_CLIENT.
#pragma once

#include <sys/time.h>

enum class InstrSample { beforeSend = 1, afterSend, beforeReceive, afterReceive };

/// Books the time since the last sample; with INSTR_VERBOSE it is traced too. The caller tests
/// INSTR_CLIENT.
void trPrintInstr(InstrSample sample);

enum class TimeLine { plain, fromRepository };

/// Traces the time since the first and since the previous call.
void trPrintTime(TimeLine kind);

/// Forgets the samples: the next line and the next sample start the clocks again.
void trForgetTiming();

void GetTod(timeval& now);

/// Microseconds from `earlier` to `later`. When `later` lies before, a day is first added to it.
double SubTod(timeval& later, const timeval& earlier);
