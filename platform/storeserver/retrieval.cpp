// Streams whole objects and parts of objects back, in the order of the client's list.
#include <algorithm>

#include "client.h"
#include "common/text.h"

namespace {

// A list may go on behind a verb with this many entries.
constexpr size_t kFullList = 4094;
constexpr size_t kFullPartialList = 1364;

struct List {
    Repository repository;
    std::vector<Range> ranges;
    bool mayGoOn;
};

List readList(Client& client) {
    Connection& wire = client.wire;
    bool partial = wire.type() == VerbType::objRtrvPartial;
    if (partial && !client.settings.partialRetrieval) {
        wire.hangUp("partial retrieval was not offered");
    }
    auto request = wire.fixedPart<ObjRtrv>();
    std::string entries = wire.field(request.entries);
    List list{request.repository};
    for (ByteReader reader(asBytes(entries)); reader.remaining() > 0;) {
        list.ranges.push_back(partial ? reader.read<Range>() : Range{reader.read<be64>()});
        if (!reader.ok()) wire.hangUp("the list ends inside an entry");
    }
    list.mayGoOn = list.ranges.size() >= (partial ? kFullPartialList : kFullList);
    return list;
}

// The first byte of a stream says whether the rest is compressed.
bool isCompressed(Database& database, uint64_t id) {
    const char* sql =
        "SELECT 1 FROM chunk WHERE object = ? AND start = 0 AND substr(bytes, 1, 1) <> x'00'";
    return database.query(sql, {id}) > 0;
}

void sendStream(Client& client, VerbType type, uint64_t id, uint64_t from, uint64_t to) {
    client.database.query(
        "SELECT start, bytes FROM chunk WHERE object = ?1 AND start < ?3 AND start >="
        " (SELECT max(start) FROM chunk WHERE object = ?1 AND start <= ?2) ORDER BY start",
        {id, from, to}, [&](Row row) {
            uint64_t start = row.number();
            std::string_view bytes =
                slice(slice(row.bytes(), 0, to - start), from - std::min(from, start));
            for (; !bytes.empty(); bytes = slice(bytes, kLongestDataBody)) {
                client.wire.sendBytes(type, slice(bytes, 0, kLongestDataBody));
            }
            return client.wire.isOpen();
        });
}

Reason sendObject(Client& client, Repository repository, const Range& range) {
    constexpr uint64_t kEnd = INT64_MAX;
    if (!client.reaches(repository, range.id)) return Reason::noMatch;
    bool whole = range.offset == 0 && range.length == 0;
    // Offsets count the caller's bytes, which cannot be picked out of a compressed stream.
    if (!whole && isCompressed(client.database, range.id)) return Reason::notAllowed;
    uint64_t from = std::min(range.offset.get(), kEnd);
    uint64_t to = range.length == 0 ? kEnd : from + std::min(range.length.get(), kEnd - from);
    sendStream(client, whole ? VerbType::data : VerbType::partialObjData, range.id, from, to);
    return Reason::none;
}

void sendList(Client& client, const List& list) {
    for (const Range& range : list.ranges) {
        if (!client.wire.isOpen()) return;
        client.wire.send(VerbType::beginObjData, range.id);
        Reason reason =
            client.database.read([&] { return sendObject(client, list.repository, range); });
        client.wire.send(VerbType::endObjData, EndObjData{range.id, reason});
    }
}

}  // namespace

// Nothing marks the end of a list, and a Confirm would trip a client that skips objects. But a
// client sends its whole list before it reads, so one that has taken the objects and stays silent
// has no more to ask for.
void retrieveObjects(Client& client) {
    VerbType type = client.wire.type();
    bool mayGoOn = false;
    do {
        List list = readList(client);
        sendList(client, list);
        mayGoOn = list.mayGoOn;
    } while (mayGoOn && client.wire.hasMoreToSay() && client.wire.expect(type));
    client.finish(Reason::none);
}
