// The 7-byte date that library and server exchange, and Gregorian arithmetic on its days.
#pragma once

#include <ctime>
#include <string_view>

#include "common/endian.h"

/// The same in memory and on the wire.
struct nfDate {
    be16 year;
    uint8_t month;  ///< 1-12
    uint8_t day;    ///< 1-31
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};
static_assert(sizeof(nfDate) == 7);

/// The current local date and time.
void dateLocal(nfDate& date);

void dateConvert(const tm& time, nfDate& date);

/// The same time of day, `days` later. `result` may be `date`. A date without a valid month, such
/// as the two infinite ones, is copied unchanged.
void dateIncr(const nfDate& date, uint32_t days, nfDate& result);

/// Calendar days from `earlier` to `later`; 0 when `later` is the earlier one.
uint32_t dateSub(const nfDate& later, const nfDate& earlier);

/// The open bounds of a query's date range.
void dateSetMinusInfinite(nfDate& date);
void dateSetPlusInfinite(nfDate& date);

/// Reads a date in the current DATEFORMAT, or "+n" for n days from now. 0 when it is valid, else 1.
int dateParse(std::string_view text, nfDate& date);

/// The same, but the other formats are tried next. A date with a four-digit year fits only one.
int dateParseAnyFormat(std::string_view text, nfDate& date);
