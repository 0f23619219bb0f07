// Runs of bytes: views of records, the checked reader that outside bytes pass through, and the
// bounded writer that builds messages.
#pragma once

#include <string.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

using Bytes = std::span<const uint8_t>;
using MutableBytes = std::span<uint8_t>;

/// A record that may be copied to and from raw bytes.
template <typename T>
concept PlainRecord = std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>;

/// The bytes that a record or an array occupies.
template <PlainRecord T>
Bytes bytesOf(const T& record) {
    return {reinterpret_cast<const uint8_t*>(&record), sizeof record};
}

template <PlainRecord T>
MutableBytes mutableBytesOf(T& record) {
    return {reinterpret_cast<uint8_t*>(&record), sizeof record};
}

inline Bytes asBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::string_view asText(Bytes bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// Copies as much of `from` as `to` holds and returns that count. The two may overlap.
inline size_t copyBytes(MutableBytes to, Bytes from) {
    size_t count = from.size() < to.size() ? from.size() : to.size();
    if (count > 0) memmove(to.data(), from.data(), count);
    return count;
}

/// Zeroes a secret in a way that the optimiser cannot drop.
inline void wipe(void* secret, size_t size) { explicit_bzero(secret, size); }

template <PlainRecord T>
void wipe(T& secret) {
    wipe(&secret, sizeof secret);
}

/// Reads a message front to back and never past its end. The first read that does not fit fails
/// the reader for good and later reads give zeroes, so one test of ok() can follow several reads.
class ByteReader {
public:
    explicit ByteReader(Bytes message) : rest_(message) {}

    bool ok() const { return ok_; }
    size_t remaining() const { return rest_.size(); }
    Bytes rest() const { return rest_; }

    /// The next `count` bytes; none when the message has fewer.
    Bytes take(size_t count) {
        if (count > rest_.size()) {
            ok_ = false;
            rest_ = {};
            return {};
        }
        Bytes taken = rest_.first(count);
        rest_ = rest_.subspan(count);
        return taken;
    }

    template <PlainRecord T>
    T read() {
        T record{};
        copyBytes(mutableBytesOf(record), take(sizeof record));
        return record;
    }

private:
    Bytes rest_;
    bool ok_ = true;
};

/// Builds a message in a buffer of fixed size. The first write that does not fit fails the writer
/// for good and nothing more is written.
class ByteWriter {
public:
    explicit ByteWriter(MutableBytes buffer) : buffer_(buffer) {}

    bool ok() const { return ok_; }
    size_t size() const { return size_; }
    MutableBytes written() const { return buffer_.first(size_); }

    /// Room for the next `count` bytes, which the caller fills; none when they do not fit.
    MutableBytes reserve(size_t count) {
        if (count > buffer_.size() - size_) ok_ = false;
        if (!ok_) return {};
        size_ += count;
        return buffer_.subspan(size_ - count, count);
    }

    void append(Bytes bytes) { copyBytes(reserve(bytes.size()), bytes); }

    template <PlainRecord T>
    void write(const T& record) {
        append(bytesOf(record));
    }

private:
    MutableBytes buffer_;
    size_t size_ = 0;
    bool ok_ = true;
};
