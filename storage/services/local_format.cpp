// The tables of local formats, and dates and times as text.
#include "services/local_format.h"

#include "common/text.h"
#include "services/message_output.h"
#include "services/options.h"

LocalFormats nls;
bool date_flag;
bool time_flag;
bool number_flag;

namespace {

struct TimeLayout {
    char separator;
    bool twelveHours;
};

struct NumberLayout {
    char thousands;
    char decimal;
};

constexpr DateLayout kDateLayouts[] = {
    {.separator = '/', .year = 2, .month = 0, .day = 1},
    {.separator = '-', .year = 2, .month = 1, .day = 0},
    {.separator = '-', .year = 0, .month = 1, .day = 2},
    {.separator = '.', .year = 2, .month = 1, .day = 0},
    {.separator = '.', .year = 0, .month = 1, .day = 2},
};
constexpr TimeLayout kTimeLayouts[] = {{':', false}, {',', false}, {'.', false}, {':', true}};
constexpr NumberLayout kNumberLayouts[] = {{',', '.'}, {',', ','}, {' ', ','},
                                           {' ', '.'}, {'.', ','}, {'\'', ','}};

// The sample text of format n is the message with this number plus n.
constexpr unsigned kDateSamples = 4739;
constexpr unsigned kTimeSamples = 4744;
constexpr unsigned kNumberSamples = 4748;

// Formats are counted from 1.
template <typename Layout, size_t count>
const Layout* layoutOf(const Layout (&layouts)[count], unsigned format) {
    return format >= 1 && format <= count ? &layouts[format - 1] : nullptr;
}

void writeDate(std::span<char> text, const nfDate& date, const DateLayout& layout) {
    TextWriter writer(text);
    for (unsigned place = 0; place < 3; ++place) {
        if (place > 0) writer.append(layout.separator);
        if (place == layout.year) writer.format("%04d", date.year.get());
        if (place == layout.month) writer.format("%02d", date.month);
        if (place == layout.day) writer.format("%02d", date.day);
    }
}

void writeTime(std::span<char> text, const nfDate& date, const TimeLayout& layout) {
    constexpr int kNoon = 12;
    int hour = date.hour;
    char suffix = ' ';
    if (layout.twelveHours) {
        bool afterNoon = hour > kNoon || (hour == kNoon && (date.minute > 0 || date.second > 0));
        if (hour > kNoon) hour -= kNoon;
        suffix = nls.timeSuffix = afterNoon ? 'P' : 'A';
    }
    TextWriter(text).format("%02d%c%02d%c%02d%c", hour, layout.separator, date.minute,
                            layout.separator, date.second, suffix);
}

}  // namespace

const DateLayout* dateLayout(unsigned format) { return layoutOf(kDateLayouts, format); }

bool selectDateFormat(int format) {
    const DateLayout* layout = dateLayout(format);
    if (layout == nullptr) return false;
    options.dateFormat = format;
    nls.dateSeparator = layout->separator;
    nlvsprintf(nls.dateSample, kDateSamples + format, {});
    return true;
}

bool selectTimeFormat(int format) {
    const TimeLayout* layout = layoutOf(kTimeLayouts, format);
    if (layout == nullptr) return false;
    options.timeFormat = format;
    nls.timeSeparator = layout->separator;
    nlvsprintf(nls.timeSample, kTimeSamples + format, {});
    return true;
}

bool selectNumberFormat(int format) {
    const NumberLayout* layout = layoutOf(kNumberLayouts, format);
    if (layout == nullptr) return false;
    options.numberFormat = format;
    nls.thousandsSeparator = layout->thousands;
    nls.decimalSeparator = nls.decimalSeparatorCopy = layout->decimal;
    nlvsprintf(nls.numberSample, kNumberSamples + format, {});
    return true;
}

void nldate(const nfDate& date, std::span<char> dateText, std::span<char> timeText) {
    const DateLayout* forDate = dateLayout(options.dateFormat);
    const TimeLayout* forTime = layoutOf(kTimeLayouts, options.timeFormat);
    if (forDate && !dateText.empty()) writeDate(dateText, date, *forDate);
    if (forTime && !timeText.empty()) writeTime(timeText, date, *forTime);
}

DateText localText(const nfDate& date) {
    DateText text{};
    nldate(date, text.date, text.time);
    if (text.date[0] == '\0') writeDate(text.date, date, kDateLayouts[0]);
    if (text.time[0] == '\0') writeTime(text.time, date, kTimeLayouts[0]);
    return text;
}
