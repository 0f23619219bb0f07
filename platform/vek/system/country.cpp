// Country and code page from the environment; conversion through the C library.
#include "vek/country.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>

#include "common/text.h"

namespace {

struct CodePage {
    unsigned number;
    const char* name;
};

constexpr CodePage kCodePages[] = {
    {codepage::kLatin1, "ISO-8859-1"},   {codepage::kEucJapanese, "EUC-JP"},
    {codepage::kEucTaiwanese, "EUC-TW"}, {codepage::kUtf8, "UTF-8"},
    {codepage::kUcs2, "UCS-2BE"},
};

// The single shifts of the EUC code pages.
constexpr uint8_t kShiftTwo = 0x8E;
constexpr uint8_t kShiftThree = 0x8F;

const char* nameOf(unsigned number) {
    for (const CodePage& page : kCodePages) {
        if (page.number == number) return page.name;
    }
    return nullptr;
}

/// An item of the locale that the environment names; empty when that locale is not installed.
std::string localeItem(int category, nl_item item) {
    locale_t locale = newlocale(category, "", nullptr);
    if (!locale) return {};
    std::string value = nl_langinfo_l(item, locale);
    freelocale(locale);
    return value;
}

}  // namespace

int sqlogetcpcc(sqlo_country_code* code) {
    *code = {.country = 0, .codepage = codepage::kLatin1};
    if (const char* number = getenv("VEK_CODEPAGE")) {
        code->codepage = strtoul(number, nullptr, 10);
        return 0;
    }
    std::string name = localeItem(LC_CTYPE_MASK, CODESET);
    for (const CodePage& page : kCodePages) {
        if (name == page.name) code->codepage = page.number;
    }
    return 0;
}

int sqlogetctryinfo(size_t size, const sqlo_country_code* /*code*/, sqlo_country_info* info,
                    size_t* length) {
    if (size < sizeof *info) return sqlo::kBadArgument;
    const char* chosen = getenv("VEK_DECIMAL_POINT");
    std::string point = chosen ? chosen : localeItem(LC_NUMERIC_MASK, RADIXCHAR);
    *info = {.decimalPoint = point.size() == 1 ? point[0] : '.'};
    *length = sizeof *info;
    return sqlogetcpcc(&info->code);
}

int sqlo_CharWidth(const char* text, unsigned codepage) {
    auto first = static_cast<uint8_t>(*text);
    switch (codepage) {
        case codepage::kUcs2: return 2;
        case codepage::kUtf8: return std::clamp(std::countl_one(first), 1, 4);
        case codepage::kEucJapanese: return first < kShiftTwo ? 1 : first == kShiftThree ? 3 : 2;
        case codepage::kEucTaiwanese: return first < kShiftTwo ? 1 : first == kShiftTwo ? 4 : 2;
        default: return 1;
    }
}

int sqlocpcv(unsigned from, unsigned to, const void* source, size_t size, char* target,
             size_t* length) {
    size_t room = *length;
    *length = 0;
    if (!nameOf(from) || !nameOf(to)) return sqlo::kNotFound;
    iconv_t converter = iconv_open(nameOf(to), nameOf(from));
    if (converter == reinterpret_cast<iconv_t>(-1)) return sqlo::kNotFound;

    std::string_view substitute = to == codepage::kUcs2 ? std::string_view("\0?", 2) : "?";
    char* in = static_cast<char*>(const_cast<void*>(source));
    char* out = target;
    while (iconv(converter, &in, &size, &out, &room) == SIZE_MAX && errno == EILSEQ &&
           room >= substitute.size()) {
        size_t skipped = std::min<size_t>(sqlo_CharWidth(in, from), size);
        in += skipped;
        size -= skipped;
        out += substitute.copy(out, room);
        room -= substitute.size();
    }
    iconv_close(converter);
    *length = out - target;
    return 0;
}

int sqlomcpi(const char* a, const char* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        int difference = uint8_t(upperAscii(a[i])) - uint8_t(upperAscii(b[i]));
        if (difference != 0) return difference;
    }
    return 0;
}

size_t sqlocspn(const char* text, const char* stops) { return strcspn(text, stops); }
