// Starting and ending the connection, sending requests through the remote request driver, and
// interrupting them.
#include "runtime/connection.h"

#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

#include "system/drivers.h"
#include "vek/country.h"
#include "vek/statements.h"

namespace {

constexpr const char* kDriver = "libvjra.so";
// Index of the sqlca token that start() compares with "cmallc" after a communication error.
constexpr size_t kFailedCallToken = 6;

constexpr ProductData kProduct = [] {
    ProductData product{};
    kProductSignature.copy(product.signature, sizeof product.signature);
    return product;
}();

sqlekrcb configuration{.blockSize = kMaxTransfer, .queryHeapPages = 16};
// _sqlz_krcbp returns the address of a pointer, so the pointer needs a variable of its own.
sqlekrcb* configurationAddress = &configuration;

// Null until the first connectTo finds the driver; kept from then on.
decltype(sqlc_ar0)* driver;
Connection* current;
// Set when a request finds the connection ended, cleared by disconnect(). It only matters while
// `current` is null, where it lets sqleapst tell a lost connection from none.
bool lost;

// These are shared with the signal handler that interrupts.
std::atomic<Connection*> running;
// Never reset. An interrupt of the running request shows as a difference from
// interruptsBeforeRequest: with 4 before the request and 5 now, sqleqfrc answers true.
std::atomic<uint32_t> interruptsSent;
std::atomic<uint32_t> interruptsBeforeRequest;

/// Ends a connection in the way that `type` names, and releases it.
void endConnection(Connection* connection, uint16_t type) {
    // The request needs an sqlca to report into, but the connection is released whatever the
    // outcome.
    sqlca ignored = makeSqlca();
    sqljra request = makeRequest(requestClass::kConnection, type, &ignored);
    driver(connection, &request);
    // The order matters: the pool is reached through the block, and the block through the
    // environment, which lies inside the connection itself.
    sqlcacb* block = connection->environment->connection;
    sqlofpol(block->pool);
    sqlofmblk(nullptr, block);
    delete connection;
}

/// A connection that the application leaves open is cut, and the server undoes its changes.
void cutConnectionAtExit() {
    // Both statics are set on the first call only, so the handler is registered once however many
    // connections follow. The process id keeps a forked child from ending its parent's connection
    // when it exits. The handler also does nothing if the exit comes while a request is still in
    // the driver.
    static const pid_t owner = getpid();
    [[maybe_unused]] static const int registered = atexit([] {
        if (!current || running || getpid() != owner) return;
        endConnection(std::exchange(current, nullptr), connectionRequest::kDisconnect);
    });
}

/// The driver reports its own failures without an SQLSTATE.
void completeOutcome(sqlca& ca) {
    // A state equal to that of code 0 counts as not filled in; a state that came with the error is
    // kept.
    if (ca.sqlcode != 0 && fieldText(ca.sqlstate) == sqlstateOf(0)) {
        padText(ca.sqlstate, sqlstateOf(ca.sqlcode));
    }
}

/// The requester I/O block size: that of VEK_IO_BLOCK_SIZE, else the largest.
uint16_t configuredBlockSize() {
    const char* text = getenv("VEK_IO_BLOCK_SIZE");
    if (text == nullptr || *text == '\0') return kMaxTransfer;
    char* end = nullptr;
    unsigned long size = strtoul(text, &end, 10);
    // The whole text must be a number of at most 65535: "4096" gives 4096, while "32k" stops at
    // the k and "70000" is too large, so both give kMaxTransfer.
    return *end == '\0' && size <= UINT16_MAX ? static_cast<uint16_t>(size) : kMaxTransfer;
}

// Success shows in `connection.started`, which connectTo tests, not in the sqlca alone. The
// environment pointer leads into the connection itself, so a Connection must stay at its address
// from here on.
sqlca start(Connection& connection, const std::string& user, const std::string& password) {
    configuration.blockSize = configuredBlockSize();
    sqlo_country_code country{};
    sqlogetcpcc(&country);
    connection.environment = &connection.ownEnvironment;
    connection.environment->codePage = static_cast<int16_t>(country.codepage);
    connection.environment->clientWord = country.codepage;

    sqlca ca = makeSqlca();
    StartupArea startup{};
    sqljra request = makeRequest(requestClass::kConnection, connectionRequest::kStart, &ca);
    // The areas hold pointers, not copies, so the strings and `startup` must outlive the driver
    // call.
    setArea(request, area::kUserId, asBytes(user));
    setArea(request, area::kPassword, asBytes(password));
    setArea(request, area::kStartup, bytesOf(startup));
    driver(&connection, &request);
    if (ca.sqlcode == sqlcode::kCommunicationError &&
        sqlcaToken(ca, kFailedCallToken) == "cmallc") {
        return makeOutcome(sqlcode::kServerUnreachable, {connection.alias});
    }
    completeOutcome(ca);
    return ca;
}

}  // namespace

SqlStaticData stSqlStaticData{.product = &kProduct};

sqlekrcb** _sqlz_krcbp() { return &configurationAddress; }

uint16_t sqlcpbrv_order() {
    return std::endian::native == std::endian::big ? kHighByteFirst : kLowByteFirst;
}

Connection* currentConnection() { return current; }

// The new connection is started before the old one is ended, which is why a failure leaves the old
// one in use. Uncommitted changes are refused first, so the disconnect() further down cannot be
// refused.
sqlca connectTo(std::string_view alias, std::string_view user, std::string_view password) {
    if (current && current->uncommitted) return makeOutcome(sqlcode::kUncommittedChanges);
    if (user.empty() || password.empty()) return makeOutcome(sqlcode::kPasswordNeeded);
    if (!driver) driver = findDriverEntry<decltype(sqlc_ar0)>(kDriver, "sqlc_ar0");
    if (!driver) return makeOutcome(sqlcode::kDriverMissing, {kDriver});

    auto connection = std::make_unique<Connection>();
    connection->alias = upperCase(alias);
    std::string secret(password);
    sqlca ca = start(*connection, std::string(user), secret);
    wipe(secret.data(), secret.size());
    if (connection->started == 0) return ca;

    disconnect();
    connection->description = ca;
    current = connection.release();
    cutConnectionAtExit();
    return ca;
}

// Without a connection this succeeds and just forgets that one was lost.
sqlca disconnect() {
    if (current && current->uncommitted) return makeOutcome(sqlcode::kUncommittedChanges);
    if (current) endConnection(std::exchange(current, nullptr), connectionRequest::kTerminate);
    lost = false;
    return makeOutcome(0);
}

void sendRequest(sqljra& request) {
    sqlca& ca = outcomeOf(request);
    if (!current) {
        ca = makeOutcome(sqlcode::kNotConnected);
        return;
    }
    // The area points at this local, which must live until the driver returns.
    be32 interruptCount = interruptsSent.load();
    setArea(request, area::kInterruptCount, bytesOf(interruptCount));
    // The base count is stored before `running` is published, so a handler that sees the request
    // also finds the count to compare with. Until then sqleintr_api returns without counting.
    interruptsBeforeRequest.store(interruptCount, std::memory_order_release);
    running.store(current, std::memory_order_release);
    sqlcp_retflags status = driver(current, &request);
    // Withdrawn before the connection can be deleted below, so that an interrupt no longer picks
    // it up.
    running.store(nullptr, std::memory_order_release);

    completeOutcome(ca);
    if ((status & retflag::kEnded) != 0) {
        endConnection(std::exchange(current, nullptr), connectionRequest::kDisconnect);
        lost = true;
    }
}

// The two texts are written only while connected; otherwise the caller's buffers stay as they
// were.
int sqleapst(char* name, char* alias, const char* /*database*/) {
    if (!current) return lost ? connection_state::kLost : connection_state::kUnconnected;
    copyText({name, kDatabaseNameSize}, current->name);
    copyText({alias, kDatabaseNameSize}, current->alias);
    return current->uncommitted ? connection_state::kInTransaction : connection_state::kConnected;
}

sqlcp_retflags sqlerqin(sqlj_acb* application) {
    return running == application ? 0 : retflag::kEnded;
}

int sqleqfrc() { return running != nullptr && interruptsSent != interruptsBeforeRequest; }

int sqleintr_api() {
    // Read once into a local, so the test and the driver call use the same connection.
    Connection* connection = running;
    if (!connection) return 0;
    // The interrupted code may be about to read errno, which the driver call can change.
    int savedErrno = errno;
    ++interruptsSent;
    sqlca ignored = makeSqlca();
    sqljra request =
        makeRequest(requestClass::kConnection, connectionRequest::kInterrupt, &ignored);
    sqlcp_retflags status = driver(connection, &request);
    errno = savedErrno;
    return status;
}
