// Puts inserts into a repository text.
#include "services/message_text.h"

#include <algorithm>

#include "services/message_output.h"
#include "services/repository_format.h"

namespace {

using Takes = Conversion::Takes;

// Sizes the fixed arrays of the ordered form, so parseOrdered refuses a larger count before it
// fills them.
constexpr size_t kMaxInserts = 8;
// At most one "*" for the width and one for the precision.
constexpr uint8_t kMaxExtraArguments = 2;
constexpr uint8_t kRealType = 3;  // the types below it are integers and texts

// No width or precision has an effect beyond the size of a message.
constexpr long long kWidest = kMessageBufferSize;

// Takes the next insert when it is of the given kind.
const Insert* takeInsert(Inserts& inserts, Insert::Kind kind) {
    // A mismatch leaves `inserts` untouched; only a match moves the caller's view on by one.
    if (inserts.empty() || inserts.front().kind != kind) return nullptr;
    const Insert* insert = inserts.data();
    inserts = inserts.subspan(1);
    return insert;
}

// Reads a width or precision from its digits, or from an insert for "*".
bool takeAmount(std::string_view notation, Inserts& inserts, int& amount) {
    long long value = 0;
    if (notation == "*") {
        const Insert* insert = takeInsert(inserts, Insert::Kind::integer);
        if (insert == nullptr) return false;
        value = insert->integer;
    } else {
        // The cap applies after each digit, so a long digit string cannot overflow: "5000" goes 5,
        // 50, 500, 1024. An empty notation leaves 0.
        for (char digit : notation) value = std::min(value * 10 + (digit - '0'), kWidest);
    }
    // An insert may be negative, and printf gives that a meaning: a negative width aligns to the
    // left, a negative precision counts as none.
    amount = std::clamp(value, -kWidest, kWidest);
    return true;
}

// An integer as the type that its conversion names would hold it.
template <typename Type>
long long heldAs(long long value, Takes takes) {
    // Narrowing drops the high bits before the value is widened again: 70000 held as a 16-bit
    // short prints as 4464, and -1 held as an unsigned 32-bit int prints as 4294967295.
    if (takes == Takes::signedInteger) return static_cast<Type>(value);
    return static_cast<long long>(static_cast<std::make_unsigned_t<Type>>(value));
}

long long integerFor(const Conversion& conversion, long long value) {
    if (conversion.size == "ll") return value;
    if (conversion.size == "l") return heldAs<long>(value, conversion.takes);
    if (conversion.size == "h") return heldAs<short>(value, conversion.takes);
    return heldAs<int>(value, conversion.takes);
}

// Rebuilds the conversion as a pattern of its own, in which width and precision are always "*",
// and passes the checked values to it. Inserts are taken in printf's order: width, precision,
// value.
bool appendConversion(TextWriter& output, const Conversion& conversion, Inserts& inserts) {
    int width = 0;
    int precision = -1;
    if (conversion.takes == Takes::invalid || !takeAmount(conversion.width, inserts, width)) {
        return false;
    }
    // The notation still has its point, which is cut off here. A lone "." thus gives precision 0,
    // while no notation at all keeps -1, which printf treats as absent.
    if (!conversion.precision.empty() &&
        !takeAmount(slice(conversion.precision, 1), inserts, precision)) {
        return false;
    }

    Insert::Kind kind = Insert::Kind::integer;
    if (conversion.takes == Takes::real) kind = Insert::Kind::real;
    if (conversion.takes == Takes::text) kind = Insert::Kind::text;
    const Insert* insert = takeInsert(inserts, kind);
    // Integers are always printed as long long, since integerFor has already cut them to the size
    // the text names. "%c" takes an int and gets no "ll".
    bool isNumber = kind == Insert::Kind::integer && conversion.letter != 'c';
    char pattern[16];
    TextWriter writer(pattern);
    writer.append('%')
        .append(conversion.flags)
        .append(isNumber ? "*.*ll" : "*.*")
        .append(conversion.letter);
    if (insert == nullptr || !writer.ok()) return false;

    if (kind == Insert::Kind::text) {
        // A view need not be terminated, so the length is measured within its limit and handed
        // over as the precision, which stops printf from reading further.
        size_t limit = std::min<size_t>(insert->text.limit, precision < 0 ? kWidest : precision);
        int length = strnlen(insert->text.start, limit);
        output.format(pattern, width, length, insert->text.start);
    } else if (kind == Insert::Kind::real) {
        output.format(pattern, width, precision, insert->real);
    } else if (isNumber) {
        output.format(pattern, width, precision, integerFor(conversion, insert->integer));
    } else {
        output.format(pattern, width, -1, static_cast<int>(insert->integer));
    }
    return true;
}

// Returns the number of conversions that took a value, or -1.
int appendFormatted(TextWriter& output, std::string_view format, Inserts& inserts) {
    // `inserts` is the caller's view, so whatever is left in it afterwards shows the caller what
    // was not used. "%d of %s%%" counts 2, because "%%" takes no value.
    for (int count = 0;;) {
        size_t percent = format.find('%');
        output.append(slice(format, 0, percent));
        if (percent == std::string_view::npos) return count;
        format.remove_prefix(percent + 1);
        Conversion conversion = takeConversion(format);
        if (conversion.takes == Takes::nothing) {
            output.append('%');
        } else if (appendConversion(output, conversion, inserts)) {
            ++count;
        } else {
            return -1;
        }
    }
}

struct InsertDescriptor {
    uint8_t extraArguments;  // integers for "*" that come before the value
    uint8_t type;
    std::string_view format;
};

// The order and the texts are views into the message, which must outlive this record.
struct OrderedText {
    Bytes order;  // which insert each argument fills
    InsertDescriptor descriptors[kMaxInserts];
    std::string_view pieces[kMaxInserts + 1];
};

// The last text of a message may go without its terminator.
std::string_view takeTerminated(ByteReader& reader, bool isLast) {
    std::string_view text = fieldText(asText(reader.rest()));
    // The last text is not taken from the reader, so a missing terminator there does not count as
    // running out of data.
    if (!isLast) reader.take(text.size() + 1);
    return text;
}

// Reads the count, the order bytes, a descriptor for each insert, and then one piece more than
// there are inserts, as pieces surround them.
bool parseOrdered(std::string_view body, OrderedText& text) {
    ByteReader reader(asBytes(body));
    size_t count = reader.read<uint8_t>();
    text.order = reader.take(count);
    if (count > kMaxInserts) return false;
    for (size_t insert = 0; insert < count; ++insert) {
        InsertDescriptor& descriptor = text.descriptors[insert];
        descriptor = {reader.read<uint8_t>(), reader.read<uint8_t>(),
                      takeTerminated(reader, false)};
        if (descriptor.extraArguments > kMaxExtraArguments || descriptor.type > kRealType) {
            return false;
        }
        // With `count` order bytes and each index found exactly once, the order is a permutation;
        // appendOrdered can therefore use its bytes as indices unchecked.
        if (std::count(text.order.begin(), text.order.end(), insert) != 1) return false;
    }
    for (size_t piece = 0; piece <= count; ++piece) {
        text.pieces[piece] = takeTerminated(reader, piece == count);
    }
    return reader.ok();
}

// First deals the inserts out in the order of the call, then writes them in the order of the text.
// With the order {1, 0}, the first argument of the call fills insert 1 and appears second.
bool appendOrdered(TextWriter& output, const OrderedText& text, Inserts inserts) {
    Inserts arguments[kMaxInserts];
    for (uint8_t insert : text.order) {
        const InsertDescriptor& descriptor = text.descriptors[insert];
        size_t count = descriptor.extraArguments + 1;
        if (count > inserts.size()) return false;
        arguments[insert] = inserts.first(count);
        inserts = inserts.subspan(count);
        // The value is the last of its group, after the integers for "*".
        bool isReal = arguments[insert].back().kind == Insert::Kind::real;
        if (isReal != (descriptor.type == kRealType)) return false;
    }
    output.append(text.pieces[0]);
    for (size_t insert = 0; insert < text.order.size(); ++insert) {
        int conversions =
            appendFormatted(output, text.descriptors[insert].format, arguments[insert]);
        // Each format must hold exactly one conversion and use up its whole group, or the
        // descriptor and its format disagree.
        if (conversions != 1 || !arguments[insert].empty()) return false;
        output.append(text.pieces[insert + 1]);
    }
    return true;
}

bool isOrdered(std::string_view text) { return !text.empty() && text.front() == kOrderedForm; }

}  // namespace

bool nlOrderInsert(TextWriter& output, std::string_view text, Inserts inserts) {
    // Inserts left over are accepted in the printf form; only a conversion that finds no fitting
    // insert fails.
    if (!isOrdered(text)) return appendFormatted(output, fieldText(slice(text, 1)), inserts) >= 0;
    OrderedText ordered;
    return parseOrdered(slice(text, 1), ordered) && appendOrdered(output, ordered, inserts);
}

bool appendWording(TextWriter& output, std::string_view text) {
    if (!isOrdered(text)) {
        output.append(fieldText(text));
        return true;
    }
    OrderedText ordered;
    if (!parseOrdered(slice(text, 1), ordered)) return false;
    // Pieces beyond the count were never filled and are empty, so joining the whole array adds
    // nothing extra.
    for (std::string_view piece : ordered.pieces) output.append(piece);
    return true;
}
