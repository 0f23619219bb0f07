// The loop that serves one client, and the verbs that frame a transaction.
#include "client.h"

#include <ctime>

#include "services/code_set.h"

namespace {

void takeData(Client& client) {
    if (!client.transaction->appendData(client.wire.body())) {
        client.wire.hangUp("data comes without an insert");
    }
}

void confirm(Client& client) {
    client.wire.send(VerbType::confirmResp,
                     client.transaction->isDoomed() ? Answer::no : Answer::yes);
}

void endTransaction(Client& client) {
    if (client.wire.fixedPart<EndTxn>().vote != Vote::commit) {
        client.transaction->doom(Reason::clientAborted);
    }
    client.finish(client.transaction->commit());
}

struct Handler {
    VerbType type;
    void (*handle)(Client&);
    bool standsAlone;  // it ends its transaction itself, which must hold nothing else
};

constexpr Handler kHandlers[] = {
    {VerbType::data, takeData, false},
    {VerbType::confirm, confirm, false},
    {VerbType::endTxn, endTransaction, false},
    {VerbType::backIns, insertBackup, false},
    {VerbType::archIns, insertArchive, false},
    {VerbType::backDel, deleteBackup, false},
    {VerbType::archDel, deleteArchive, false},
    {VerbType::fsAdd, addFileSpace, false},
    {VerbType::fsUpd, updateFileSpace, false},
    {VerbType::fsDel, deleteFileSpace, false},
    {VerbType::fsQry, queryFileSpaces, true},
    {VerbType::backQry, queryBackups, true},
    {VerbType::backActiveQry, queryActiveBackups, true},
    {VerbType::archQry, queryArchives, true},
    {VerbType::objRtrv, retrieveObjects, true},
    {VerbType::objRtrvPartial, retrieveObjects, true},
    {VerbType::psQry, queryPolicySet, true},
    {VerbType::verUpd, changePassword, true},
};

void serveInTransaction(Client& client) {
    Connection& wire = client.wire;
    if (!client.transaction) return wire.hangUp("no transaction is open");
    // An expired password is still good for this kind of session, so it serves nothing else.
    if (client.kind == SignOnKind::changePassword && wire.type() != VerbType::verUpd) {
        return wire.hangUp("this session may only change the password");
    }
    for (const Handler& handler : kHandlers) {
        if (handler.type != wire.type()) continue;
        if (handler.standsAlone && !client.transaction->isEmpty()) {
            return wire.hangUp("the verb needs a transaction of its own");
        }
        return handler.handle(client);
    }
    wire.hangUp("the verb is not served");
}

// A client that gave up before its first change may simply begin again.
void beginTransaction(Client& client) {
    if (client.transaction && !client.transaction->isEmpty()) {
        return client.wire.hangUp("a transaction is open already");
    }
    client.transaction.emplace(client.database, client.settings.maxObjects);
}

}  // namespace

std::string Client::text(Field place) {
    std::string content = wire.field(place);
    Cvt2ClientCS(static_cast<uint8_t>(settings.codeSet), content);
    return content;
}

std::string Client::encoded(std::string_view text) const {
    std::string content(text);
    Cvt2ServerCS(static_cast<uint8_t>(settings.codeSet), content);
    return content;
}

Reason Client::checkFileSpace(uint32_t fileSpace) {
    bool found =
        database.query("SELECT 1 FROM file_space WHERE id = ? AND node = ?", {fileSpace, node}) > 0;
    return found ? Reason::none : Reason::noMatch;
}

bool Client::reaches(Repository repository, uint64_t id) {
    const char* sql =
        "SELECT 1 FROM object JOIN file_space ON file_space.id = file_space WHERE object.id = ?"
        " AND repository = ? AND state <> ? AND node = ? AND ? IN (owner, x'')";
    return database.query(sql, {id, repository, ObjectState::staged, node, owner}) > 0;
}

void Client::finish(Reason reason) {
    transaction.reset();
    wire.send(VerbType::endTxn,
              EndTxn{reason == Reason::none ? Vote::commit : Vote::abort, reason});
}

Date currentDate() {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    int year = local.tm_year + 1900;
    int parts[] = {year >> 8,     year,         local.tm_mon + 1, local.tm_mday,
                   local.tm_hour, local.tm_min, local.tm_sec};
    Date date;
    std::copy(std::begin(parts), std::end(parts), date.begin());
    return date;
}

void serveClient(const Settings& settings, int socket) {
    Client client{settings, Connection(socket), Database(settings.directory)};
    Connection& wire = client.wire;
    bool signedOn = signOn(client);
    while (signedOn && wire.receive() && wire.type() != VerbType::signOff) {
        switch (wire.type()) {
            case VerbType::ping: wire.sendBytes(VerbType::ping); break;
            case VerbType::beginTxn: beginTransaction(client); break;
            default: serveInTransaction(client);
        }
    }
    wire.flush();
}
