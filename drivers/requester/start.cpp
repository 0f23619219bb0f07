// The start of a connection, and its undoing when a step fails.
#include <algorithm>

#include "requester/connection.h"
#include "requester/error_mapping.h"
#include "requester/exchange.h"
#include "requester/images.h"
#include "vek/value_text.h"

namespace {

constexpr unsigned kConnectionMemory = 3;
constexpr int kConnectionPoolKind = 19;
constexpr size_t kPageSize = 4096;
constexpr size_t kMaxUserId = 8;
constexpr size_t kMaxPassword = 18;
constexpr size_t kClientWordSize = 8;

/// A start under way, with what it has set up beside the block's own memory.
struct Start {
    sqlcacb& connection;
    sqljra& request;
    Routine& routine;
    sqlca& ca = sqlcaOf(request);
    bool initialised = false;
    bool connected = false;
};

bool serviceSucceeded(Start& start, int result, uint8_t probe) {
    if (result == 0) return true;
    start.routine.error(probe, result);
    reportServiceFailure(start.ca, tag::kStart, result);
    return false;
}

bool commSucceeded(Start& start, int16_t result, const sqlcc_cond& cond, uint8_t probe) {
    if (result == commRc::kOk) return true;
    start.routine.commError(probe, result);
    reportCommFailure(start.ca, tag::kStart, result, start.connection, cond);
    return false;
}

/// The start-up request must go out in one block. The trace shows the start of each block of it,
/// and only in the first block is that start the request's image, with the password behind it.
bool fitsOneBlock(Start& start) {
    uint64_t needed = kMinBlockSize + kClientWordSize;
    for (size_t i = area::kFirstParameter; i < area::kCount; ++i) {
        if (i != area::kClientWord) needed += start.request.areas[i].length;
    }
    if (needed <= start.connection.blockSize) return true;

    char text[80];
    TextWriter why(text);
    why.format("I/O block size %u, the start-up request needs %llu",
               unsigned{start.connection.blockSize.get()}, static_cast<unsigned long long>(needed));
    start.routine.error(10, why.text());
    char bytes[24];
    TextWriter token(bytes);
    token.format("%llu", static_cast<unsigned long long>(needed));
    sqlcpsca(start.ca, tag::kStart, sqlcode::kBlockTooSmall, {.text = token.text()});
    return false;
}

bool createPool(Start& start, size_t pages) {
    sqlo_pool pool = nullptr;
    int result = sqlogmpol(nullptr, kConnectionPoolKind, pages * kPageSize, &pool);
    if (result == 0) start.connection.pool = pool;
    return serviceSucceeded(start, result, 2);
}

bool allocateBuffer(Start& start, uint8_t probe) {
    sqlcacb& connection = start.connection;
    if (connection.blockSize < kMinBlockSize) {
        return serviceSucceeded(start, sqlo::kBadArgument, probe);
    }

    uint8_t* buffer = nullptr;
    int result = sqloAllocate(connection.pool, connection.blockSize, kConnectionMemory, buffer);
    connection.ioBuffer = buffer;
    if (serviceSucceeded(start, result, probe)) return true;
    if (result == sqlo::kPoolExhausted) sqlcpsca(start.ca, tag::kStart, sqlcode::kNoRequestMemory);
    return false;
}

bool resizeBuffer(Start& start) {
    int result = sqlofmblk(start.connection.pool, start.connection.ioBuffer);
    start.connection.ioBuffer = nullptr;
    return serviceSucceeded(start, result, 8) && allocateBuffer(start, 9);
}

std::string_view textIn(const sqljra& request, size_t index, size_t limit) {
    const char* text = areaOf<char>(request, index);
    return text != nullptr ? fieldText({text, limit}) : "";
}

void fillCredentials(sqlcc_security& security, const sqljra& request) {
    std::string_view user = textIn(request, area::kUserId, kMaxUserId);
    std::transform(user.begin(), user.end(), security.userId,
                   [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    security.userIdLength = user.size();

    // The password need not be terminated, so nothing behind its blank may be looked at.
    const char* password = areaOf<char>(request, area::kPassword);
    size_t length = 0;
    while (password != nullptr && length < kMaxPassword && password[length] != '\0' &&
           password[length] != ' ') {
        security.password[length] = password[length];
        ++length;
    }
    security.passwordLength = length;
}

bool connect(Start& start, sqlekrcb& configuration, const sqlenecb& node) {
    sqlcc_init_struct init{.protocol = node.protocol, .kernelArea = configuration.commArea};
    sqlcc_comhandle* handle = nullptr;
    sqlcc_cond cond{};
    int16_t result = sqlccinit(&init, &handle, &cond);
    start.connection.handle = handle;
    start.initialised = commSucceeded(start, result, cond, 4);
    if (!start.initialised) return false;

    sqlcc_security security{};
    fillCredentials(security, start.request);
    sqlcc_connect target{&node, &security};
    start.connected = commSucceeded(start, sqlccconnr(&target, handle, &cond), cond, 5);
    wipe(security);
    return start.connected;
}

bool exchangeStartup(Start& start, uint16_t queryHeapPages) {
    sqlcacb& connection = start.connection;
    sqljra& request = start.request;
    char clientWord[kClientWordSize];
    uint32_t word = connection.environment->clientWord;
    sqlcitoh(clientWord, word >> 16, word & UINT16_MAX);
    request.code = requestCode::kStartup;
    request.areas[area::kSqlca] = {sizeof start.ca, areaKind::kSqlca, &start.ca};
    request.areas[area::kClientWord] = {sizeof clientWord, areaKind::kBytes, clientWord};
    if (auto* startup = areaOf<StartupArea>(request, area::kStartup)) {
        startup->queryHeapPages = queryHeapPages;
    }

    size_t bufferSize = connection.blockSize;
    sqlcp_retflags status = sqlcpreq(connection, request);
    request.areas[area::kClientWord] = {};
    wipe(connection.ioBuffer, bufferSize);  // It has held the password.
    // A start that the server refused has not brought the data that a connection needs.
    if (start.ca.sqlcode < 0) status |= retflag::kEnded;
    return !start.routine.failed(status, 7);
}

void undo(Start& start) {
    sqlcacb& connection = start.connection;
    sqlcc_cond cond{};
    if (start.connected) sqlccdisc(connection.handle, sqlcc_disc_type::normal, &cond);
    if (start.initialised) sqlccterm(connection.handle, &cond);
    if (connection.ioBuffer != nullptr) sqlofmblk(connection.pool, connection.ioBuffer);
    if (connection.pool != nullptr) sqlofpol(connection.pool);
    connection.environment->connection = nullptr;
    sqlofmblk(nullptr, &connection);
}

}  // namespace

void sqlcitoh(char* text, uint16_t high, uint16_t low) { sqlcmhex(text, high, low, 4, 4); }

sqlcp_retflags sqlcpstr(sqleacb& environment, sqlekrcb& configuration, sqlj_acb& application,
                        sqljra& request, const sqlenecb& node) {
    // In the trace it is entered as an interface, and left as an internal function.
    Routine routine(RoutineId::start, Routine::exitOnly);
    if (_sqltevents() != 0) sqltEntr_cei(routine.component, routine.function);

    sqlcacb* connection = nullptr;
    if (int failure = sqloAllocate(nullptr, sizeof *connection, kConnectionMemory, connection)) {
        routine.error(1, failure);
        return routine.add(reportServiceFailure(sqlcaOf(request), tag::kStart, failure));
    }
    *connection = {.receiveMode = sqlcacb::kBlockingReceive,
                   .callerPool = application.pool,
                   .blockSize = std::min<uint16_t>(configuration.blockSize, kMaxTransfer),
                   .byteOrder = sqlcpbrv_order(),
                   .environment = &environment,
                   .application = &application,
                   .serverLevel = sqlcacb::kBaseLevel + 1};
    environment.connection = connection;

    Start start{*connection, request, routine};
    if (fitsOneBlock(start) && createPool(start, configuration.queryHeapPages) &&
        allocateBuffer(start, 3) && connect(start, configuration, node) &&
        exchangeStartup(start, configuration.queryHeapPages) &&
        (connection->blockSize == configuration.blockSize || resizeBuffer(start))) {
        connection->started = 1;
        return routine.status();
    }
    undo(start);
    return routine.add(retflag::kHardFailure);
}
