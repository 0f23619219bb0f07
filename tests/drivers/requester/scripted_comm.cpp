/*
 * Plays the communication layer below the driver and the application above it, with the global
 * `script` as their shared state. Application::run passes a request to sqlc_ar0, the driver calls
 * the sqlcc functions here, and these log to `script` and answer from its failures and queued
 * arrivals. Receives do not wait, so a reply has to be queued before the request that reads it.
 */
#include "scripted_comm.h"

#include <unistd.h>

#include "support/hex.h"
#include "vek/trace.h"

CommScript script;

namespace {

/// Notes a call on a handle, which a sanitizer checks on the way, and gives its result.
int16_t call(const std::string& name, const sqlcc_comhandle* handle, sqlcc_cond* cond) {
    script.calls += name + (handle->driverName[0] != '\0' ? " " : "? ");
    auto failure = script.failures.find(name);
    // On success the caller's `cond` stays as it was. A scripted failure fills it and remains in
    // the map, so later calls of that name fail as well.
    if (failure == script.failures.end()) return commRc::kOk;
    *cond = {8, 7, {"17", "*", "*", "APPC", "CPI-C", "NET.LU", "cmcall"}};
    return failure->second;
}

std::vector<uint8_t> exactly(std::string_view notation) {
    std::string bytes = fromHex(notation);
    return {bytes.begin(), bytes.end()};
}

}  // namespace

// The two length bytes count themselves: with a blockSize of 294, a stream of 300 bytes gives
// blocks of 294 and 10. An empty stream still queues one block, of length 2. blockSize must be
// above 2; at 2 the loop would take nothing and not end.
void CommScript::reply(std::string_view stream, size_t blockSize) {
    do {
        std::string part(stream.substr(0, blockSize - 2));
        arrivals.push_back({Image().put16(0, part.size() + 2).bytes + part});
        stream.remove_prefix(part.size());
    } while (!stream.empty());
}

int16_t sqlccinit(const sqlcc_init_struct* init, sqlcc_comhandle** handle, sqlcc_cond* cond) {
    // Handed out when init fails, and not counted as live. It must not reach sqlccterm, which
    // deletes its handle; a successful init gives a heap copy instead.
    static sqlcc_comhandle failed{.driverName = "libnone.so"};
    int16_t result = call(init->protocol == NodeProtocol::appc ? "init" : "init?", &failed, cond);
    *handle = result == commRc::kOk ? new sqlcc_comhandle(failed) : &failed;
    script.liveHandles += result == commRc::kOk;
    return result;
}

int16_t sqlccterm(sqlcc_comhandle* handle, sqlcc_cond* cond) {
    int16_t result = call("term", handle, cond);
    --script.liveHandles;
    delete handle;
    return result;
}

int16_t sqlccconnr(const sqlcc_connect* request, sqlcc_comhandle* handle, sqlcc_cond* cond) {
    script.security = *request->security;
    return call("connect", handle, cond);
}

int16_t sqlccdisc(sqlcc_comhandle* handle, sqlcc_disc_type type, sqlcc_cond* cond) {
    return call(type == sqlcc_disc_type::normal ? "disconnect" : "abend", handle, cond);
}

int16_t sqlccreset(sqlcc_comhandle* handle, sqlcc_cond* cond) {
    return call("reset", handle, cond);
}

int16_t sqlccsend(sqlcc_comhandle* handle, const void* data, uint32_t length, uint32_t* sent,
                  sqlcc_send_type, uint16_t shortTrace, sqlcc_cond* cond) {
    // Noted before the result is known, so a send that is scripted to fail also leaves its bytes
    // in `sent` and reports the full length.
    script.sent.emplace_back(static_cast<const char*>(data), length);
    *sent = length;
    return call(shortTrace != 0 ? "send-short" : "send", handle, cond);
}

int16_t sqlccrecv(sqlcc_comhandle* handle, uint8_t** buffer, uint32_t length, uint32_t* received,
                  sqlcc_recv_type, uint16_t shortTrace, uint16_t, uint32_t immediate,
                  sqlcc_cond* cond) {
    *received = 0;
    script.receives += std::to_string(length) + "/" + std::to_string(shortTrace) + " ";
    if (int16_t failure = call(immediate != 0 ? "poll" : "receive", handle, cond)) return failure;
    if (script.arrivals.empty()) {
        ++script.starvedReceives;
        return commRc::kWrongState;
    }
    // Taken off the queue before the size check, so a block that does not fit is lost: 300 bytes
    // into room for 294 give kRecordTooLong and a received length of 0.
    CommScript::Arrival arrival = std::move(script.arrivals.front());
    script.arrivals.pop_front();
    if (arrival.block.size() > length) return commRc::kRecordTooLong;
    *received = copyBytes({*buffer, length}, asBytes(arrival.block));
    return arrival.result;
}

int16_t sqlccintrr(sqlcc_comhandle*, const void* message, uint32_t length, ServerKind server,
                   uint32_t* sent, sqlcc_cond*) {
    // For other kinds of server nothing is written and `sent` stays untouched. interruptOutput
    // must be an open descriptor by then.
    if (server == ServerKind::version2) *sent = write(script.interruptOutput, message, length);
    return commRc::kOk;
}

int16_t sqlccputapplid(sqlcc_comhandle*, const char* applicationId, sqlcc_cond*) {
    script.applicationId = applicationId;
    return commRc::kOk;
}

int16_t sqlccgetbuffer(sqlcc_comhandle*, uint32_t size, uint8_t** buffer, uint32_t* granted,
                       sqlcc_cond*) {
    *granted = size;
    return sqloAllocate(nullptr, size, 0, *buffer) == 0 ? commRc::kOk : commRc::kNoMemory;
}

int16_t sqlccfreebuffer(sqlcc_comhandle* handle, void* buffer, sqlcc_cond* cond) {
    // With a scripted failure the buffer is not released and still belongs to the caller.
    if (int16_t failure = call("free", handle, cond)) return failure;
    return sqlofmblk(nullptr, buffer) == 0 ? commRc::kOk : commRc::kFreeFailed;
}

sqlekrcb** _sqlz_krcbp() {
    static sqlekrcb* configuration = &script.configuration;
    return &configuration;
}

sqlcp_retflags sqlerqsu(sqlj_acb*, sqljra*, const sqlenecb** node, int) {
    static const sqlenecb kNode{.protocol = NodeProtocol::appc};
    *node = &kNode;
    return script.nodeStatus;
}

sqlcp_retflags sqlerqin(sqlj_acb*) { return script.interruptStatus; }
int sqleqfrc() { return script.pendingInterrupt; }

uint32_t _sqltevents() { return script.traceEvents; }
void _sqltspid(uint32_t partner) { script.partner = partner; }

void sqltEntr_fnc(Component, int function) { script.trace += "(" + std::to_string(function) + " "; }
void sqltEntr_cei(Component, int function) { script.trace += "[" + std::to_string(function) + " "; }
void sqltRet_fnc(Component, int, int32_t status) {
    script.trace += toHex(asText(bytesOf(be16(status)))) + ") ";
}
void sqltRet_cei(Component, int, int32_t status) {
    script.trace += toHex(asText(bytesOf(be16(status)))) + "] ";
}
void sqltData(uint32_t probeId, size_t, const void*) {
    script.trace += "#" + toHex(asText(bytesOf(be32(probeId)))) + " ";
}

HostVariables::HostVariables(int16_t entries) : memory_(sqldaSize(entries), 0xEE) {
    padText(area()->sqldaid, "SQLDA");
    area()->sqln = entries;
    area()->sqld = 0;
}

HostVariables& HostVariables::add(int16_t type, int16_t length, std::string_view data,
                                  std::string_view indicator) {
    // sqld is both the count so far and the index of the next free entry. No more variables fit
    // than the constructor was told.
    sqlvar& column = area()->sqlvar[area()->sqld];
    area()->sqld += 1;
    column.sqltype = type;
    column.sqllen = length;
    // The area keeps raw pointers into these vectors, and a deque leaves its elements in place as
    // it grows. A copy of the whole object would still point into the original's data.
    column.sqldata = data_.emplace_back(exactly(data)).data();
    column.sqlind = reinterpret_cast<sbe16*>(indicators_.emplace_back(exactly(indicator)).data());
    column.sqlname.length = 0;
    return *this;
}

std::string HostVariables::show() const {
    std::string text;
    for (size_t i = 0; i < data_.size(); ++i) {
        text += toHex(asText(indicators_[i])) + ":" + toHex(asText(data_[i])) + " ";
    }
    return text;
}

sqljra Application::request(uint16_t requestClass, uint16_t type) {
    // Requests share this one SQLCA, so making the next one wipes the outcome of the last. Read
    // `ca` first.
    ca = makeSqlca();
    return makeRequest(requestClass, type, &ca);
}

sqljra Application::cursorRequest(uint16_t type, sqlda* output, const char* package) {
    // Static because the request keeps only its address and outlives this function. `package` is
    // borrowed in the same way and must last until the run.
    static const be16 kSection = 7;
    sqljra made = request(requestClass::kStatement, type);
    setArea(made, area::kFirstName, 6, "NULLID");
    setArea(made, area::kSection, sizeof kSection, &kSection);
    setArea(made, area::kSecondName, strlen(package), package);
    if (type == statementRequest::kOpen) setArea(made, area::kOptions, 3, &options);
    if (output != nullptr) made.areas[area::kOutput] = {0, areaKind::kSqlda, output};
    return made;
}

sqlcp_retflags Application::run(uint16_t connectionType) {
    return run(request(requestClass::kConnection, connectionType));
}

sqlcp_retflags Application::start(const char* user, const char* password) {
    sqljra made = request(requestClass::kConnection, connectionRequest::kStart);
    setArea(made, area::kUserId, strlen(user), user);
    setArea(made, area::kPassword, strlen(password), password);
    setArea(made, area::kStartup, sizeof startup, &startup);
    return run(made);
}

void Application::connect() {
    script.reply(startupReply(kBlockSize), script.configuration.blockSize);
    start();
    script.calls.clear();
    script.sent.clear();
}

void Application::end() {
    run(connectionRequest::kDisconnect);
    if (sqlcacb* connection = environment.connection) {
        // The pool goes first, since its address is in the connection block that is freed next.
        sqlofpol(connection->pool);
        sqlofmblk(nullptr, connection);
    }
    environment.connection = nullptr;
}

std::string startupReply(uint16_t blockSize, std::string_view signature) {
    // The puts overwrite placeholders: the block size at 15 and nine bytes of signature at 21 to
    // 29. The last one, at 65, makes the stream 66 bytes long. A longer signature would run into
    // the bytes behind it.
    Image reply(fromHex("0000 ff '0123456789' beef 0000 01020304 '.........' 00 0102"));
    reply.put16(15, blockSize).put(21, signature).put(33, "NET.LU.4711").put8(65, 0);
    return reply.bytes;
}
