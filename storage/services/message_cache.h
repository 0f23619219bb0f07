// The messages that were used last, kept so that they need not be read again.
#pragma once

#include "services/repository.h"

/// Empties the cache and sets how many messages it keeps.
void resetMessageCache(unsigned capacity);

/// Copies a cached message, which becomes the most recently used one.
bool findCachedMessage(unsigned number, FetchedMessage& message);

/// Adds a message; a full cache drops the least recently used one. False without memory.
bool cacheMessage(unsigned number, const FetchedMessage& message);
