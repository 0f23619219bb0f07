// How dates, times and numbers are written for people: DATEFORMAT, TIMEFORMAT and NUMBERFORMAT.
#pragma once

#include <cstdint>
#include <span>

#include "services/date.h"

struct LocalFormats {
    char dateSample[11];
    char timeSample[13];
    char numberSample[9];
    char dateSeparator;
    char timeSeparator;
    char thousandsSeparator;
    char decimalSeparator;
    char decimalSeparatorCopy;
    char timeSuffix;  ///< "A" or "P" of the last 12-hour time formatted
};
static_assert(sizeof(LocalFormats) == 39);

extern LocalFormats nls;

/// Set by the option that chooses a format, so that the repository's default does not replace it.
extern bool date_flag;
extern bool time_flag;
extern bool number_flag;

/// The separator of a DATEFORMAT and the place, 0 to 2, of each part.
struct DateLayout {
    char separator;
    uint8_t year, month, day;
};

/// Null for a number that is no date format.
const DateLayout* dateLayout(unsigned format);

/// Each stores the format in `options`, and its sample text and separators in `nls`. A number that
/// is no format changes nothing and gives false. The three flags are left to the caller.
bool selectDateFormat(int format);
bool selectTimeFormat(int format);
bool selectNumberFormat(int format);

/// Clears the three flags and returns to the formats of the open repository, if there is one.
/// To be called whenever `options` has been reset.
void nlDefaultFormats();

/// The local date text and time text of `date`. An empty buffer is skipped.
void nldate(const nfDate& date, std::span<char> dateText, std::span<char> timeText);

struct DateText {
    char date[16];
    char time[16];
};

/// Both texts of nldate. While no format is selected the first one stands in, so that even the
/// report of a missing repository is dated.
DateText localText(const nfDate& date);
