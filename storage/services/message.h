// A numbered message of the repository, and the values that are inserted into it.
//
// The build turns each source in messages/varn/ into a header "messages/<area>.h" of constants such
// as `Message<Text, int> msg::kOpenFailed`, so a call whose arguments do not fit the text does not
// compile. The inserts carry their kind at run time too, because the repository is a file that may
// be replaced or damaged.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

/// What "%s" takes: a terminated text, which may be null, or a view.
struct Text {
    const char* start;
    size_t limit;  ///< the text ends here or at its terminator, whichever comes first

    Text(const char* text) : start(text ? text : ""), limit(SIZE_MAX) {}
    Text(std::string_view text) : start(text.empty() ? "" : text.data()), limit(text.size()) {}
};

struct Insert {
    enum class Kind { integer, real, text };

    Kind kind;
    union {
        long long integer;
        double real;
        Text text;
    };

    template <std::integral Integer>
    Insert(Integer value) : kind(Kind::integer), integer(static_cast<long long>(value)) {}
    Insert(double value) : kind(Kind::real), real(value) {}
    Insert(Text value) : kind(Kind::text), text(value) {}
};

using Inserts = std::span<const Insert>;

template <typename... Types>
struct Message {
    uint16_t number;

    static std::array<Insert, sizeof...(Types)> inserts(Types... values) { return {values...}; }
};

/// An argument that is converted to the type its message asks for.
template <typename Type>
using Argument = std::type_identity_t<Type>;
