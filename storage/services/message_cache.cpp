// The message cache: a list from the most to the least recently used entry.
//
// A trace line that fails asks for a message itself, so the list is whole whenever one is written.
#include "services/message_cache.h"

#include <cstdlib>

#include "services/trace.h"

namespace {

struct NlsMsg {
    NlsMsg* next;
    unsigned number;
    FetchedMessage message;
};

NlsMsg* Anchor;
unsigned msgs2cache;

// Frees the entry that `link` points to and returns its message number.
unsigned drop(NlsMsg*& link) {
    NlsMsg* entry = link;
    unsigned number = entry->number;
    link = entry->next;
    free(entry);
    return number;
}

}  // namespace

void resetMessageCache(unsigned capacity) {
    msgs2cache = capacity;
    while (Anchor) trPrintf(tr::kNls, "Flushing cache entry for message: %d\n", drop(Anchor));
}

bool findCachedMessage(unsigned number, FetchedMessage& message) {
    NlsMsg** link = &Anchor;
    while (*link && (*link)->number != number) link = &(*link)->next;
    NlsMsg* entry = *link;
    if (entry == nullptr) return false;
    *link = entry->next;
    entry->next = Anchor;
    Anchor = entry;
    message = entry->message;
    trPrintf(tr::kNls, "Found message: %d in cache.\n", number);
    return true;
}

bool cacheMessage(unsigned number, const FetchedMessage& message) {
    auto* entry = static_cast<NlsMsg*>(malloc(sizeof(NlsMsg)));
    if (entry == nullptr) return false;
    *entry = {Anchor, number, message};
    Anchor = entry;

    NlsMsg** surplus = &Anchor;
    for (unsigned kept = 0; *surplus && kept < msgs2cache; ++kept) surplus = &(*surplus)->next;
    if (*surplus) trPrintf(tr::kNls, "Deleting message: %d from the cache.\n", drop(*surplus));
    trPrintf(tr::kNls, "Adding message: %d to the cache.\n", number);
    return true;
}
