// Calendar arithmetic and the reading of dates.
#include "services/date.h"

#include <algorithm>

#include "common/text.h"
#include "services/local_format.h"
#include "services/options.h"

namespace {

constexpr unsigned kMonths = 12;
constexpr unsigned kLastYear = UINT16_MAX;
constexpr int kInvalid = 1;

bool isLeapYear(unsigned year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }
bool isMonth(unsigned month) { return month >= 1 && month <= kMonths; }

// The days of `year` that lie before `month`; for month 13, the length of the year.
unsigned daysBefore(unsigned year, unsigned month) {
    constexpr uint16_t kCommonYear[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    return kCommonYear[month - 1] + (month > 2 && isLeapYear(year));
}

unsigned yearLength(unsigned year) { return daysBefore(year, kMonths + 1); }
unsigned dayOfYear(const nfDate& date) { return daysBefore(date.year, date.month) + date.day; }

// The value of the leading digits; one that is too large for any use stays at the limit.
uint32_t leadingNumber(std::string_view text) {
    uint64_t value = 0;
    for (size_t at = 0; at < text.size() && isDigit(text[at]); ++at) {
        value = std::min<uint64_t>(value * 10 + (text[at] - '0'), UINT32_MAX);
    }
    return value;
}

// A short year counts from 1900, or from 2000 when it is below 90.
int checkdate(uint32_t year, uint32_t month, uint32_t day, nfDate& date) {
    if (year < 90) year += 2000;
    if (year < 1000) year += 1900;
    if (year >= 10000 || !isMonth(month)) return kInvalid;
    if (day < 1 || day > daysBefore(year, month + 1) - daysBefore(year, month)) return kInvalid;
    date.year = year;
    date.month = month;
    date.day = day;
    return 0;
}

int parseInFormat(std::string_view text, unsigned format, nfDate& date) {
    constexpr size_t kShortestDate = 8;
    date = {};
    const DateLayout* layout = dateLayout(format);
    if (layout == nullptr || text.size() < kShortestDate) return kInvalid;

    uint32_t parts[3];
    if (std::count(text.begin(), text.end(), layout->separator) != 2) return kInvalid;
    for (uint32_t& part : parts) {
        std::string_view digits = slice(text, 0, text.find(layout->separator));
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) return kInvalid;
        part = leadingNumber(digits);
        text = slice(text, digits.size() + 1);
    }
    return checkdate(parts[layout->year], parts[layout->month], parts[layout->day], date);
}

}  // namespace

void dateLocal(nfDate& date) {
    time_t now = time(nullptr);
    tm local{};
    tzset();
    localtime_r(&now, &local);
    dateConvert(local, date);
}

void dateConvert(const tm& time, nfDate& date) {
    date.year = time.tm_year + 1900;
    date.month = time.tm_mon + 1;
    date.day = time.tm_mday;
    date.hour = time.tm_hour;
    date.minute = time.tm_min;
    date.second = time.tm_sec;
}

void dateIncr(const nfDate& date, uint32_t days, nfDate& result) {
    result = date;
    if (!isMonth(date.month)) return;
    unsigned year = date.year;
    uint64_t day = uint64_t{dayOfYear(date)} + days;
    while (day > yearLength(year) && year < kLastYear) day -= yearLength(year++);
    day = std::min<uint64_t>(day, yearLength(year));

    unsigned month = 1;
    while (daysBefore(year, month + 1) < day) ++month;
    result.year = year;
    result.month = month;
    result.day = day - daysBefore(year, month);
}

uint32_t dateSub(const nfDate& later, const nfDate& earlier) {
    if (!isMonth(later.month) || !isMonth(earlier.month) || later.year < earlier.year) return 0;
    uint32_t days = dayOfYear(later);
    for (unsigned year = earlier.year; year < later.year; ++year) days += yearLength(year);
    return days - std::min(days, dayOfYear(earlier));
}

void dateSetMinusInfinite(nfDate& date) { date = {}; }
void dateSetPlusInfinite(nfDate& date) { date = {.year = kLastYear}; }

int dateParse(std::string_view text, nfDate& date) {
    if (!text.starts_with('+')) return parseInFormat(text, options.dateFormat, date);
    dateLocal(date);
    dateIncr(date, leadingNumber(slice(text, 1)), date);
    return 0;
}

int dateParseAnyFormat(std::string_view text, nfDate& date) {
    int result = dateParse(text, date);
    for (unsigned format = 1; result != 0 && dateLayout(format); ++format) {
        result = parseInFormat(text, format, date);
    }
    return result;
}
