// Fields, code sets, words, dates and pools.
#include <gtest/gtest.h>

#include <chrono>

#include "services/code_set.h"
#include "services/codec.h"
#include "services/local_format.h"
#include "services/pool.h"
#include "services/words.h"
#include "support/failing_allocation.h"
#include "support/fresh_services.h"
#include "support/hex.h"
#include "support/new_process.h"
#include "support/process.h"

namespace {

TEST(Codec, IntegersAreBigEndianAtAnyPosition) {
    uint8_t bytes[7] = {};
    SetTwo(bytes + 1, 0x1FFFE);
    SetFour(bytes + 3, 0x80010203);
    EXPECT_EQ(toHex(asText(bytes)), "00fffe80010203");
    EXPECT_EQ(GetTwo(bytes + 1), 65534);
    EXPECT_EQ(GetFour(bytes + 3), 0x80010203U);
}

TEST(CodeSet, EbcdicIsCodePage037WithFiveChangesAndComesBackWhole) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    Image expected(run({"iconv", "-f", "ASCII", "-t", "CP037"}, all.substr(0, 128)).out);
    expected.put8(0x1C, 0x22).put8(0x1E, 0x35).put8('[', 0xAD).put8(']', 0xBD).put8('^', 0x5F);

    std::string text = all;
    EXPECT_EQ(Cvt2ServerCS(22, text), 256U);
    EXPECT_EQ(toHex(text.substr(0, 128)), toHex(expected.bytes));
    EXPECT_EQ(toHex(text.substr(128, 4) + text.substr(252)), "4320211c76b29fff");
    Cvt2ClientCS(22, text);
    for (uint8_t other : {0, 21}) Cvt2ServerCS(other, text);
    EXPECT_EQ(text, all);
}

TEST(CodeSet, EncodedWildcardsSurviveConversion) {
    uint8_t pattern[] = {'A', '*', '?'};
    EXPECT_TRUE(clmAnyWildCards("a?") && clmAnyWildCards("*") && !clmAnyWildCards("a.b"));
    EncodePattern(pattern);
    Cvt2ServerCS(22, pattern);
    EXPECT_EQ(toHex(asText(pattern)), "c11819");
}

TEST(Words, TokensEndAtWhiteSpaceOrTheirQuote) {
    const struct {
        const char *line, *token, *rest;
        int result;
    } kCases[] = {
        {"  'my file' next", "my file", " next", 0},
        {"\"it's\"x", "it's", "x", 0},
        {"\t\v bare\r\n", "bare", "\r\n", 0},
        {"abc\"def", "abc", "def", 177},
        {"\"abc", "abc", "", 177},
        {"   ", "", "", 0},
        {"longer-than-the-buffer x", "longer-", " x", 0},
    };
    char token[8];
    for (auto [cursor, expected, rest, result] : kCases) {
        SCOPED_TRACE(cursor);
        EXPECT_EQ(GetQuotedToken(cursor, token), result);
        EXPECT_STREQ(token, expected);
        EXPECT_STREQ(cursor, rest);
    }
    const char* cursor = " 'a b'";
    EXPECT_STREQ(GetToken(cursor, token), "'a b'");
    EXPECT_STREQ(token, "'a");
    EXPECT_STREQ(cursor, " b'");
}

TEST(Words, TogglesAreWholeWordsAndKeywordsMayBeShortened) {
    const std::pair<std::string, int> kToggles[] = {
        {"bodacious", 7}, {"10-4", 7}, {"Of", 8}, {"yess", -9999}, {"", -9999}};
    for (auto [word, value] : kToggles) {
        EXPECT_EQ(utilParseToggle(word.data(), 7, 8), value) << word;
    }
    for (const char* word : {"COMP", "COMPRESSION"}) EXPECT_TRUE(Abbrev(word, "COMPRESSION", 4));
    for (const char* word : {"", "COM", "comp", "COMPX", "COMPRESSIONX"}) {
        EXPECT_FALSE(Abbrev(word, "COMPRESSION", 4)) << word;
    }
}

std::string dayOf(const nfDate& date) {
    return std::to_string(date.year * 10000 + date.month * 100 + date.day);
}

struct Dates : testing::Test {
    FreshServices fresh;
};

TEST_F(Dates, ArithmeticAgreesWithTheStandardCalendar) {
    for (int year : {1900, 1999, 2000, 2099}) {
        const nfDate start{year, 2, 28, 13, 14, 15};
        for (int days = 0; days < 1500; ++days) {
            std::chrono::year_month_day expected =
                std::chrono::sys_days(std::chrono::year(year) / 2 / 28) + std::chrono::days(days);
            nfDate later;
            dateIncr(start, days, later);
            ASSERT_EQ(std::chrono::year(later.year) / later.month / later.day, expected)
                << year << "+" << days;
            ASSERT_EQ(later.second, 15);
            ASSERT_EQ(dateSub(later, start), static_cast<uint32_t>(days));
            ASSERT_EQ(dateSub(start, later), 0U);
        }
    }
    nfDate date;
    dateSetPlusInfinite(date);
    dateIncr(date, 1, date);
    EXPECT_EQ(toHex(asText(bytesOf(date))), "ffff0000000000");
}

TEST_F(Dates, AreReadInTheSelectedFormat) {
    const struct {
        int format;
        const char *text, *day;
    } kCases[] = {
        {1, "12/31/1999", "19991231"},
        {2, "31-12-1999", "19991231"},
        {3, "1999-12-31", "19991231"},
        {4, "31.12.1999", "19991231"},
        {5, "1999.12.31", "19991231"},
        {1, "02/29/2000", "20000229"},
        {1, "01/01/90", "19900101"},
        {1, "01/01/89", "20890101"},
        {1, "01/01/150", "20500101"},
        {1, "2/29/2001"},
        {1, "04/31/2001"},
        {1, "13/01/2001"},
        {1, "01/00/2001"},
        {1, "1/1/95"},
        {1, "12/311999"},
        {1, "1/2/3/4444"},
        {1, "12/3a/1999"},
        {1, "1/1/10000"},
        {1, "1/1/4294969295"},
        {3, "12/31/1999"},
        {1, "NotADate"},
    };
    nfDate date;
    for (const auto& [format, text, day] : kCases) {
        selectDateFormat(format);
        EXPECT_EQ(dateParse(text, date) == 0 ? dayOf(date) : "invalid", day ? day : "invalid")
            << text;
    }
    nfDate before, after;
    dateLocal(before);
    ASSERT_EQ(dateParse("+7", date), 0);
    dateLocal(after);
    EXPECT_TRUE(dateSub(date, before) == 7 || dateSub(date, after) == 7);
}

TEST_F(Dates, AreWrittenInTheSelectedFormat) {
    const struct {
        int dateFormat, timeFormat;
        uint8_t hour, second;
        const char* text;
    } kCases[] = {
        {1, 1, 13, 9, "02/03/2001|13:00:09 "}, {2, 2, 13, 9, "03-02-2001|13,00,09 "},
        {3, 3, 13, 9, "2001-02-03|13.00.09 "}, {4, 4, 13, 9, "03.02.2001|01:00:09P"},
        {5, 4, 0, 9, "2001.02.03|00:00:09A"},  {5, 4, 12, 0, "2001.02.03|12:00:00A"},
        {5, 4, 12, 1, "2001.02.03|12:00:01P"},
    };
    for (const auto& [dateFormat, timeFormat, hour, second, expected] : kCases) {
        ASSERT_TRUE(selectDateFormat(dateFormat) && selectTimeFormat(timeFormat));
        DateText text = localText({2001, 2, 3, hour, 0, second});
        EXPECT_EQ(std::string(text.date) + "|" + text.time, expected);
    }
    EXPECT_FALSE(selectDateFormat(6) || selectTimeFormat(5) || selectNumberFormat(7) ||
                 selectNumberFormat(0));
}

TEST(Pools, HandlesAreTheLowestFreeOf511) {
    EXPECT_EQ(mpDestroy(1), -1);
    for (int handle = 1; handle <= 511; ++handle) ASSERT_EQ(mpCreate(1), handle);
    EXPECT_EQ(mpCreate(1), -1);
    EXPECT_EQ(mpDestroy(7), 0);
    for (int handle : {-1, 0, 7, 512}) {
        EXPECT_EQ(mpDestroy(handle), -1);
        EXPECT_EQ(mpAlloc(handle, 1), nullptr);
    }
    EXPECT_EQ(mpCreate(0), 7);
    EXPECT_EQ(mpAlloc(7, 0), nullptr);
    for (int handle = 1; handle <= 511; ++handle) EXPECT_EQ(mpDestroy(handle), 0);
}

TEST(Pools, ARequestTakesTheBufferThatFitsMostTightly) {
    int pool = mpCreate(1);
    auto take = [pool](size_t size) {
        return static_cast<char*>(memset(mpAlloc(pool, size), 1, size));
    };
    char* roomy = take(5);
    EXPECT_EQ(take(3), roomy + 8);
    char* tight = take(2000);  // a block of 2,048 bytes, with 16 or 32 left
    EXPECT_EQ(take(16), tight + 2000);
    EXPECT_EQ(take(17), roomy + 8 + alignof(void*));
    EXPECT_STREQ(mpStrDup(pool, "text"), "text");
    EXPECT_EQ(mpDestroy(pool), 0);
}

// The table of pools is made by the first mpCreate of the process.
TEST(Pools, OneThatRanOutRefusesUntilAnyIsDestroyed) {
    if (!inNewProcess()) return;
    {
        FailingAllocation table(1);
        EXPECT_EQ(mpCreate(1), -1);
    }
    int pool = mpCreate(1), other = mpCreate(1);
    ASSERT_NE(mpAlloc(pool, 1), nullptr);
    EXPECT_EQ(mpAlloc(pool, SIZE_MAX - 8), nullptr);
    EXPECT_EQ(mpStrDup(pool, "fits"), nullptr);
    EXPECT_NE(mpAlloc(other, 1), nullptr);
    mpDestroy(other);
    EXPECT_NE(mpStrDup(pool, "fits"), nullptr);
    mpDestroy(pool);
}

}  // namespace
