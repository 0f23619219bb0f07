// The Data Encryption Standard (FIPS PUB 46) as the sign-on and the password change use it, and the
// two ways in which they come by a key.
#pragma once

#include <array>

#include "common/bytes.h"

/// A block, a key or an initial vector, most significant byte first.
using DesBlock = std::array<uint8_t, 8>;

/// The two values that the client and the server must have been built with alike.
extern const DesBlock kDesFixedKey;
extern const DesBlock kDesFixedIv;

enum class DesDirection { decipher, encipher };

/// Transforms `data` in place: whole blocks in CBC mode, and a shorter tail by XOR with the
/// enciphered last ciphertext block (the enciphered `iv` when there is no whole block).
void desCipherData(DesDirection direction, const DesBlock& key, const DesBlock& iv,
                   MutableBytes data);

/// Builds the round keys of `key`, which are kept until another key is used.
void InitKeyTable(const DesBlock& key);

/// Wipes the kept key and its round keys.
void desForgetKey();

/// The key of a password: the last block of its zero-padded encipherment under the fixed key.
/// Returns false, leaving `key` alone, for an empty text.
bool desUtEncKey(Bytes text, DesBlock& key);

/// A fresh key from the operating system's random source. Returns false when that fails.
bool desUtRandKey(DesBlock& key);
