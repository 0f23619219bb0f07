// Big-endian integer fields. They have no alignment, so a structure made of them and of character
// arrays has no padding and is its own image on every host.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

/// True on the reference ABI (32-bit big-endian), where records that hold pointers assert their
/// offsets: `static_assert(!kReferenceAbi || sizeof(sqlvar) == 44)`.
inline constexpr bool kReferenceAbi = sizeof(void*) == 4 && std::endian::native == std::endian::big;

/// An integer stored most significant byte first. Reads and assigns like a plain T.
template <typename T>
struct BigEndian {
    uint8_t bytes[sizeof(T)];

    BigEndian() = default;
    constexpr BigEndian(T value) {
        auto bits = static_cast<std::make_unsigned_t<T>>(value);
#pragma GCC unroll 8
        for (size_t i = 0; i < sizeof(T); ++i) {
            bytes[i] = static_cast<uint8_t>(bits >> (8 * (sizeof(T) - 1 - i)));
        }
    }

    /// The value, for where no conversion happens by itself: variable arguments and templates.
    constexpr T get() const {
        std::make_unsigned_t<T> bits = 0;
#pragma GCC unroll 8
        for (uint8_t byte : bytes) bits = bits << 8 | byte;
        return static_cast<T>(bits);
    }
    constexpr operator T() const { return get(); }

    constexpr BigEndian& operator+=(T other) { return *this = get() + other; }
    constexpr BigEndian& operator-=(T other) { return *this = get() - other; }
    constexpr BigEndian& operator|=(T other) { return *this = get() | other; }
    constexpr BigEndian& operator&=(T other) { return *this = get() & other; }
};

using be16 = BigEndian<uint16_t>;
using be32 = BigEndian<uint32_t>;
using be64 = BigEndian<uint64_t>;
using sbe16 = BigEndian<int16_t>;
using sbe32 = BigEndian<int32_t>;
using sbe64 = BigEndian<int64_t>;

static_assert(sizeof(be32) == 4 && alignof(be32) == 1 && std::is_trivial_v<be32>);
