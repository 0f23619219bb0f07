// The cipher against published vectors, and the keys made with it.
#include "session/des.h"

#include <gtest/gtest.h>

#include <set>

#include "support/hex.h"

namespace {

using enum DesDirection;

DesBlock block(std::string_view notation) {
    DesBlock result{};
    copyBytes(result, asBytes(fromHex(notation)));
    return result;
}

// Ciphers a copy of the data in place and returns it as hex digits. The length is kept, also when
// it is no multiple of eight.
std::string ciphered(DesDirection direction, const DesBlock& key, const DesBlock& iv,
                     std::string_view notation) {
    std::string data = fromHex(notation);
    desCipherData(direction, key, iv, {reinterpret_cast<uint8_t*>(data.data()), data.size()});
    return toHex(data);
}

TEST(Des, GivesThePublishedResults) {
    const struct {
        const char *key, *iv, *plain, *cipher;
    } vectors[] = {
        // NBS Special Publication 500-20. The first key also looks like an empty cache.
        {"0000000000000000", "", "8000000000000000", "95f8a5e5dd31d900"},
        {"0101010101010101", "", "4000000000000000", "dd7f121ca5015619"},
        {"8001010101010101", "", "0000000000000000", "95a8d72813daa94d"},
        {"0101010101010180", "", "0000000000000000", "9cc62df43b6eed74"},
        {"7ca110454a1a6e57", "", "01a1d6d039776742", "690f5b0d9a26939b"},
        // FIPS PUB 81: the CBC example, and the first bytes of the CFB one as a lone tail.
        {"0123456789abcdef", "1234567890abcdef", "'Now is the time for all '",
         "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6"},
        {"0123456789abcdef", "1234567890abcdef", "'Now i'", "f3096249c7"},
    };
    for (const auto& [key, iv, plain, cipher] : vectors) {
        EXPECT_EQ(ciphered(encipher, block(key), block(iv), plain), cipher);
        // The plain text may be written in quotes, so it is passed through fromHex and toHex to
        // get the same notation as the result.
        EXPECT_EQ(ciphered(decipher, block(key), block(iv), cipher), toHex(fromHex(plain)));
    }
}

// Rivest's recurrence from "Testing implementations of DES" uses every entry of every S-box.
TEST(Des, SurvivesTheRecurrenceThatFindsAnySingleFault) {
    DesBlock value = block("9474b8e8c73bca7d");
    for (int step = 0; step < 16; ++step) {
        // Each value is its own key for the next step, enciphering at even steps and deciphering
        // at odd ones. The key must be a copy, because the data is overwritten while the key is in
        // use.
        desCipherData(step % 2 == 0 ? encipher : decipher, DesBlock(value), {}, value);
    }
    EXPECT_EQ(value, block("1b1a2ddb4c642438"));
}

TEST(Des, ATailIsMaskedWithTheEncipheredLastBlock) {
    DesBlock key = block("0123456789abcdef");
    DesBlock iv = block("1234567890abcdef");
    // The tail has five bytes, hence the first ten hex digits. As its plain bytes are zeros,
    // combining them with the mask leaves the mask itself as the cipher text.
    std::string mask = ciphered(encipher, key, {}, "e5c7cdde872bf27c").substr(0, 10);
    std::string cipher = ciphered(encipher, key, iv, "'Now is t' 0000000000");
    EXPECT_EQ(cipher, "e5c7cdde872bf27c" + mask);
    EXPECT_EQ(ciphered(decipher, key, iv, cipher), toHex(fromHex("'Now is t' 0000000000")));
}

TEST(DesKeys, APasswordsKeyIsTheLastBlockOfItsPaddedEncipherment) {
    DesBlock key{};
    EXPECT_FALSE(desUtEncKey({}, key));
    ASSERT_TRUE(desUtEncKey(asBytes("PASSWORD9"), key));
    // PASSWORD9 has nine bytes and is filled with seven zeros to two blocks. The key is the second
    // one, from hex digit 16 on.
    std::string cipher =
        ciphered(encipher, kDesFixedKey, kDesFixedIv, "'PASSWORD9' 00000000000000");
    EXPECT_EQ(key, block(cipher.substr(16)));
}

TEST(DesKeys, RandomKeysOweNothingToRand) {
    srand(1);
    int first = rand();
    std::set<DesBlock> keys;
    for (int i = 0; i < 10; ++i) {
        // The same seed precedes each key. The ten keys must differ all the same, and the next
        // rand() must still give the first number, so making a key neither draws from the
        // generator nor reseeds it.
        srand(1);
        DesBlock key{};
        ASSERT_TRUE(desUtRandKey(key));
        keys.insert(key);
        EXPECT_EQ(rand(), first);
    }
    EXPECT_EQ(keys.size(), 10U);
}

}  // namespace
