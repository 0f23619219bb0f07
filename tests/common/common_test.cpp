/*
 * Checks the helpers for big-endian fields, bounded reading and writing of bytes, and text in
 * fixed-size fields. The tests are independent and compare exact bytes or text, mostly where a
 * message or buffer runs out.
 */
#include <gtest/gtest.h>

#include "common/bytes.h"
#include "common/endian.h"
#include "common/text.h"
#include "support/hex.h"

TEST(BigEndian, IsTheSameImageOnEveryHost) {
    struct Record {
        uint8_t tag;
        sbe16 small;
        be32 word;
        sbe64 wide;
    } record{7, -2, 0x01020304, -256};
    // The sum 0x01020400 carries into the next byte, so it must be worked out on the value, not on
    // the stored bytes.
    record.word += 0xFC;
    EXPECT_EQ(asText(bytesOf(record)), fromHex("07 fffe 01020400 ffffffffffffff00"));
    EXPECT_EQ(record.small, -2);
    EXPECT_EQ(record.wide, -256);
}

TEST(ByteReader, FailsForGoodAtTheEndOfTheMessage) {
    std::string message = fromHex("0102 030405");
    ByteReader reader(asBytes(message));
    EXPECT_EQ(reader.read<be16>(), 0x0102);
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(reader.read<be32>(), 0u);
    // Three bytes are left, too few for the be32 before; this single byte would fit, but the
    // failure lasts.
    EXPECT_EQ(reader.read<uint8_t>(), 0);
    EXPECT_FALSE(reader.ok());
}

TEST(ByteWriter, WritesNothingOnceSomethingDidNotFit) {
    uint8_t buffer[5];
    ByteWriter writer(buffer);
    writer.write(be16(0xA1B2));
    writer.write(be32(1));
    // One byte would fit in the three left, yet the failed be32 has stopped the writer.
    writer.append(asBytes("x"));
    EXPECT_FALSE(writer.ok());
    EXPECT_EQ(asText(writer.written()), fromHex("a1b2"));
}

TEST(Text, StaysInsideItsField) {
    char field[4];
    EXPECT_TRUE(copyText(field, "abc"));
    EXPECT_FALSE(copyText(field, "wxyz"));
    EXPECT_STREQ(field, "wxy");

    EXPECT_TRUE(padText(field, "ab"));
    EXPECT_FALSE(isTerminated(field));
    EXPECT_EQ(fieldText(field), "ab  ");
    EXPECT_EQ(trim(" a b "), "a b");
    EXPECT_EQ(trim("  "), "");
}

TEST(TextWriter, CutsAndSaysSo) {
    char buffer[8];
    TextWriter writer(buffer);
    EXPECT_TRUE(writer.append("ab").append('-', 2).format("%d", 123).ok());
    // "ab--123" and its null character already fill all eight bytes.
    EXPECT_FALSE(writer.append('x').format("%s", "more").append("text").ok());
    EXPECT_STREQ(buffer, "ab--123");
}
