// Compiling patterns into match code, and running it.
#include "services/patterns.h"

#include <algorithm>

#include "common/text.h"
#include "services/return_codes.h"

namespace {

enum class Element : uint8_t {
    end = 0,
    levels = 4,  // always between a literal that ends with the separator and one that begins so
    star = 8,
    oneCharacter = 32,
    characterClass = 64,  // followed by a ClassMembers
    literal = 128,        // followed by a be16 length and the characters
};

struct ClassMembers {
    uint8_t bits[32];

    bool has(uint8_t c) const { return (bits[c / 8] >> c % 8 & 1) != 0; }
    void add(uint8_t c) { bits[c / 8] |= 1 << c % 8; }
    void remove(uint8_t c) { bits[c / 8] &= ~(1 << c % 8); }
};

struct PathStyle {
    int style;
    char oneCharacter;
    char separator;
    char driveSeparator;
    char dot;
    bool relativeAtAnyDepth;
};

constexpr PathStyle kPathStyles[] = {
    {11, '%', 0, 0, 0, false},       {12, '?', '/', 0, '.', true},
    {13, '?', '\\', ':', '.', true}, {14, '?', '\\', ':', '.', true},
    {18, '?', ':', 0, '.', false},   {20, '?', '/', ':', '.', true},
    {21, '%', 0, 0, 0, false},       {22, '?', '\\', ':', '.', true},
};

constexpr size_t kDotsForLevels = 3;

class Compiler {
public:
    Compiler(std::string_view pattern, MutableBytes output, const SpecialChars& special)
        : rest_(pattern),
          code_(output.first(std::min<size_t>(output.size(), UINT16_MAX))),
          special_(special) {}

    int compile(uint32_t& length) {
        MutableBytes header = code_.reserve(sizeof(MatchCode));
        if (special_.relativeAtAnyDepth && !rest_.starts_with(special_.separator)) {
            addLiteral(special_.separator);
            addLevels();
            addLiteral(special_.separator);
            literalLength_ = {};
        }
        int result = rc::kOk;
        while (!rest_.empty() && result == rc::kOk && code_.ok()) result = compileNext();
        if (result == rc::kOk) begin(Element::end);
        if (!code_.ok()) return rc::kPatternTooComplex;

        copyBytes(header, bytesOf(counts_));
        length = code_.size();
        return result;
    }

private:
    char take() {
        char c = rest_.front();
        rest_.remove_prefix(1);
        return c;
    }

    bool skip(char c) {
        if (!rest_.starts_with(c)) return false;
        take();
        return true;
    }

    void begin(Element element) {
        code_.write(element);
        literalLength_ = {};
        afterSeparator_ = false;
    }

    void addLiteral(char c) {
        if (literalLength_.empty()) {
            begin(Element::literal);
            literalLength_ = code_.reserve(sizeof(be16));
            literalStart_ = code_.size();
        }
        code_.write(c);
        copyBytes(literalLength_, bytesOf(be16(code_.size() - literalStart_)));
        counts_.minimumLength += 1;
        afterSeparator_ = c == special_.separator;
    }

    // The separators on both sides may match the same character.
    void addLevels() {
        begin(Element::levels);
        counts_.minimumLength -= 1;
        counts_.choiceCount += 1;
    }

    int compileNext() {
        size_t dots = std::min(rest_.find_first_not_of(special_.dot), rest_.size());
        if (dots >= kDotsForLevels) return compileLevels();
        if (skip(special_.classOpen)) return compileClass();
        if (skip(special_.anyString)) {
            begin(Element::star);
            counts_.choiceCount += 1;
        } else if (skip(special_.oneCharacter)) {
            begin(Element::oneCharacter);
            counts_.minimumLength += 1;
        } else {
            addLiteral(take());
        }
        return rc::kOk;
    }

    int compileLevels() {
        if (!afterSeparator_) return rc::kNoSeparatorBeforeDots;
        rest_.remove_prefix(kDotsForLevels);
        addLevels();
        if (rest_.empty()) return rc::kPatternIncomplete;
        return rest_.starts_with(special_.separator) ? rc::kOk : rc::kNoSeparatorAfterDots;
    }

    // In the first place, the range, close and escape characters are ordinary members.
    int compileClass() {
        begin(Element::characterClass);
        MutableBytes operand = code_.reserve(sizeof(ClassMembers));
        counts_.minimumLength += 1;

        ClassMembers members{};
        unsigned previous = 0;
        for (bool first = true; first || !skip(special_.classClose); first = false) {
            bool range = !first && skip(special_.classRange);
            if (!first) skip(special_.escape);
            if (rest_.empty()) return rc::kPatternIncomplete;
            unsigned last = static_cast<uint8_t>(take());
            for (unsigned c = range ? previous : last; c <= last; ++c) members.add(c);
            previous = last;
        }
        members.remove(special_.separator);
        members.remove('\0');
        copyBytes(operand, bytesOf(members));
        return rc::kOk;
    }

    std::string_view rest_;
    ByteWriter code_;
    const SpecialChars& special_;
    MatchCode counts_{};
    MutableBytes literalLength_;  // of the literal that may still grow
    size_t literalStart_ = 0;
    bool afterSeparator_ = false;
};

// A place in the code and in the name.
struct Position {
    const uint8_t* element = nullptr;
    size_t offset = 0;

    template <typename Operand>
    const Operand& take() {
        element += sizeof(Operand);
        return *reinterpret_cast<const Operand*>(element - sizeof(Operand));
    }
};

// Where matching goes on once a star or "..." has taken more; without an element there is none.
using ChoicePoint = Position;

// Moves past an element that matches a fixed number of characters, if it matches here.
bool matchFixed(Element element, Position& at, std::string_view name, char separator) {
    std::string_view rest = slice(name, at.offset);
    if (element == Element::literal) {
        size_t length = at.take<be16>();
        Bytes literal(at.element, length);
        at = {at.element + length, at.offset + length};
        return rest.starts_with(asText(literal));
    }
    if (element == Element::end || rest.empty()) return false;
    ++at.offset;
    if (element == Element::oneCharacter) return rest[0] != separator;
    return at.take<ClassMembers>().has(rest[0]);
}

}  // namespace

int mxSetSpecialChars(int style, SpecialChars& special) {
    for (const PathStyle& known : kPathStyles) {
        if (known.style != style) continue;
        special = specChars;
        special.oneCharacter = known.oneCharacter;
        special.separator = known.separator;
        special.driveSeparator = known.driveSeparator;
        special.dot = known.dot;
        special.relativeAtAnyDepth = known.relativeAtAnyDepth;
        return rc::kOk;
    }
    return rc::kInvalidArgument;
}

int mxCompile(std::string_view pattern, MutableBytes output, uint32_t& length,
              const SpecialChars& special) {
    return Compiler(pattern, output, special).compile(length);
}

// Only the latest star and the latest "..." ever need to take more: whatever an earlier one could
// take, the later one takes as well. So a match needs no memory and never takes exponential time.
bool mxMatch(const MatchCode* code, std::string_view name, const SpecialChars& special) {
    if (name.size() < code->minimumLength) return false;

    Position at{reinterpret_cast<const uint8_t*>(code + 1)};
    ChoicePoint afterStar;
    ChoicePoint afterLevels;
    for (;;) {
        auto element = static_cast<Element>(at.take<uint8_t>());
        if (element == Element::end && at.offset == name.size()) return true;

        if (element == Element::star) {
            afterStar = at;
        } else if (element == Element::levels) {
            --at.offset;  // the literal that follows may match the same separator again
            afterLevels = at;
            afterStar = {};
        } else if (!matchFixed(element, at, name, special.separator)) {
            // The star takes one more character or, failing that, "..." one more level.
            if (afterStar.element && afterStar.offset < name.size() &&
                name[afterStar.offset] != special.separator) {
                ++afterStar.offset;
                at = afterStar;
                continue;
            }
            afterLevels.offset = name.find(special.separator, afterLevels.offset + 1);
            if (!afterLevels.element || afterLevels.offset == std::string_view::npos) return false;
            at = afterLevels;
            afterStar = {};
        }
    }
}
