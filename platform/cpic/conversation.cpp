// The table of conversations, and the boundaries of logical records.
#include "conversation.h"

#include <algorithm>
#include <bit>
#include <map>

#include "common/endian.h"

namespace {

constexpr size_t kPrefixSize = 2;
constexpr size_t kLengthBits = 0x7FFF;  // the top bit is the programs' own

/// Never destroyed: a program may still end its conversations from an exit handler.
auto& conversations = *new std::map<uint64_t, Conversation>;
uint64_t lastNumber = 0;

uint64_t numberOf(const ConversationId* id) { return std::bit_cast<be64>(*id); }

}  // namespace

size_t RecordCursor::passRecord(Bytes data) {
    size_t count = 0;
    for (; seen_ < kPrefixSize; ++seen_) {
        if (count == data.size()) return count;
        length_ = (length_ << 8 | data[count++]) & kLengthBits;
    }
    if (length_ < kPrefixSize) {
        ok_ = false;
        length_ = kPrefixSize;
    }
    size_t body = std::min(data.size() - count, length_ - seen_);
    seen_ += body;
    if (seen_ == length_) seen_ = length_ = 0;
    return count + body;
}

void RecordCursor::passAll(Bytes data) {
    while (!data.empty()) data = data.subspan(passRecord(data));
}

Conversation& addConversation(ConversationId* id) {
    *id = std::bit_cast<ConversationId>(be64(++lastNumber));
    return conversations[lastNumber];
}

Conversation* findConversation(const ConversationId* id) {
    auto found = conversations.find(numberOf(id));
    return found != conversations.end() ? &found->second : nullptr;
}

void removeConversation(const ConversationId* id) { conversations.erase(numberOf(id)); }
