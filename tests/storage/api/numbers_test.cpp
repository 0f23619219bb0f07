// The 64-bit counts that the library keeps as a pair of 32-bit words.
#include <gtest/gtest.h>

#include "api/uint64_pair.h"

namespace {

testing::AssertionResult same(UInt64Pair actual, UInt64Pair expected) {
    if (actual.high == expected.high && actual.low == expected.low) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << std::hex << "{" << actual.high << ", " << actual.low << "} instead of {"
           << expected.high << ", " << expected.low << "}";
}

TEST(Pairs, CarryAndBorrowCrossTheWords) {
    const struct {
        UInt64Pair a;
        uint32_t n;
        UInt64Pair sum, difference;
    } kCases[] = {
        {{0, 0xFFFFFFFF}, 1, {1, 0}, {0, 0xFFFFFFFE}},
        {{1, 0}, 1, {1, 1}, {0, 0xFFFFFFFF}},
        {{0, 0x80000000}, 0x80000000, {1, 0}, {0, 0}},
        {{4, 0xFFFFFFF0}, 0x20, {5, 0x10}, {4, 0xFFFFFFD0}},
        {{7, 5}, 0xFFFFFFFF, {8, 4}, {6, 6}},
        {{0xFFFFFFFF, 0xFFFFFFFF}, 1, {0, 0}, {0xFFFFFFFF, 0xFFFFFFFE}},
    };
    for (const auto& [a, n, sum, difference] : kCases) {
        SCOPED_TRACE(testing::Message() << a.high << " " << a.low << " " << n);
        UInt64Pair result;
        Incr64(&result, a, n);
        EXPECT_TRUE(same(result, sum));
        Decr64(&result, a, n);
        EXPECT_TRUE(same(result, difference));
    }
    UInt64Pair made{9, 9};
    Make64(&made, 0xFFFFFFFF);
    EXPECT_TRUE(same(made, {0, 0xFFFFFFFF}));
}

TEST(Pairs, TheHighWordDecidesFirstAndBothAreUnsigned) {
    const struct {
        UInt64Pair a, b;
        int order;
    } kCases[] = {
        {{1, 0}, {0, 0xFFFFFFFF}, 1}, {{0, 0xFFFFFFFF}, {1, 0}, -1},
        {{2, 3}, {2, 3}, 0},          {{2, 3}, {2, 4}, -1},
        {{0, 0x80000000}, {0, 1}, 1}, {{0x80000000, 0}, {1, 0xFFFFFFFF}, 1},
    };
    for (const auto& [a, b, order] : kCases) {
        EXPECT_EQ(Cmp64(a, b), order) << a.high << " " << a.low << " " << b.high << " " << b.low;
    }
}

}  // namespace
