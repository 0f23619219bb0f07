// Any bytes as all that a storage server sends in one session, from the sign-on on. The first byte
// chooses what the application does once it has signed on, and whether everything is traced.
#include <sys/socket.h>

#include "common/bytes.h"
#include "support/api_client.h"

namespace {

constexpr uint8_t kTraced = 0x80;
constexpr size_t kEnoughData = 1 << 20;  // a few compressed bytes can stand for very many

const ApiObjName kName = objectName("/dir", "/file");

Bytes unread;  // of what the server sends

// The last stream that was restored: its objects, and the code that ended each.
std::string restored;
size_t pieceSize;

void store(ApiClient& client) {
    client.store(kName, std::string(21'000, 'a'), {.estimate = 100});
    client.store(kName, std::string(21'000, 'a'), {.sendType = VRN_SEND_ARCHIVE});
}

void changeFileSpaces(ApiClient& client) {
    ApiFsRegistration space{VRN_RECORD_VERSION, "/other", "test"};
    ApiFsUpdate update{.version = VRN_RECORD_VERSION, .infoLength = 3};
    std::vector<ApiFsQueryResp> spaces;
    vrnRegisterFS(client.handle, &space);
    vrnUpdateFS(client.handle, space.name, &update, VRN_UPDATE_INFO);
    client.query(VRN_QUERY_FILE_SPACE, ApiFsQuery{VRN_RECORD_VERSION, "*"}, spaces);
    vrnDeleteFS(client.handle, space.name, VRN_REPOSITORY_ALL);
}

void changePassword(ApiClient& client) {
    vrnChangePW(client.handle, StoreServer::kPassword, StoreServer::kPassword);
}

template <typename Result, typename Query>
void listObjects(ApiClient& client, uint32_t type, const Query& question) {
    std::vector<Result> results;
    client.query(type, question, results);
    for (const Result& result : results) {
        require(isTerminated(result.name.fileSpace) && isTerminated(result.name.highLevel) &&
                    isTerminated(result.name.lowLevel) && isTerminated(result.owner) &&
                    isTerminated(result.className) && result.infoLength <= sizeof result.info,
                "a result that keeps to its fields");
    }
}

void query(ApiClient& client) {
    listObjects<ApiBackQueryResp>(client, VRN_QUERY_BACKUP,
                                  ApiBackQuery{VRN_RECORD_VERSION, &kName, "", VRN_STATE_ANY});
    listObjects<ApiActiveBackQueryResp>(client, VRN_QUERY_ACTIVE_BACKUP,
                                        ApiActiveBackQuery{VRN_RECORD_VERSION, &kName});
    listObjects<ApiArchQueryResp>(
        client, VRN_QUERY_ARCHIVE,
        ApiArchQuery{VRN_RECORD_VERSION, &kName, "", {}, {VRN_YEAR_LATEST}, {}, {VRN_YEAR_LATEST}});
}

void readPolicy(ApiClient& client) {
    ApiSessionReport report{VRN_RECORD_VERSION};
    std::vector<ApiMcQueryResp> classes;
    ApiMcBinding binding{VRN_RECORD_VERSION};
    ApiObjName directory = objectName("", "/dir", VRN_OBJECT_DIRECTORY);
    vrnQuerySessInfo(client.handle, &report);
    client.query(VRN_QUERY_CLASS, ApiMcQuery{VRN_RECORD_VERSION, "", true}, classes);
    vrnBindMC(client.handle, &directory, VRN_SEND_BACKUP, &binding);
}

// False for an object that is too large to be read to its end.
bool readObject(uint32_t handle, UInt64Pair id) {
    std::vector<char> room(pieceSize);
    ApiBuffer buffer = bufferOver({room.data(), room.size()});
    int code = vrnGetObj(handle, &id, &buffer);
    for (; code == VRN_RC_MORE; code = vrnGetData(handle, &buffer)) {
        require(buffer.used == buffer.length, "a full buffer");
        restored.append(room.data(), buffer.used);
        if (restored.size() >= kEnoughData) return false;
    }
    restored.append(room.data(), buffer.used).append(std::to_string(code));
    vrnEndGetObj(handle);
    return true;
}

template <uint16_t kListVersion, bool kWaitForMount>
void restore(ApiClient& client) {
    const UInt64Pair ids[] = {{1, 0x101}, {1, 0x102}, {1, 0x103}};  // the first that vrnserv gives
    const ApiRange ranges[] = {{0, {0, 5}, {0, 200}}, {}, {}};
    ApiGetList list{kListVersion, std::size(ids), ids, ranges};
    if (vrnBeginGetData(client.handle, kWaitForMount, false, &list) != VRN_RC_OK) return;
    if (readObject(client.handle, ids[0])) readObject(client.handle, ids[2]);
    vrnEndGetData(client.handle);
}

constexpr void (*kErrands[])(ApiClient&) = {
    readPolicy,
    changeFileSpaces,
    changePassword,
    store,
    query,
    restore<VRN_RECORD_VERSION, false>,
    restore<VRN_RECORD_VERSION, true>,
    restore<VRN_GET_LIST_WITH_RANGES, false>,
};

// Returns what was restored.
std::string converse(ApiClient& client, Bytes input, size_t piece) {
    unread = input.subspan(1);
    pieceSize = piece;
    restored.clear();
    ClientSetup setup = {.stanza = "compression yes\n"};
    if (input[0] & kTraced) setup.userOptions = "traceflags all\ntracefile /dev/null\n";

    int code = client.open(setup);
    if (code == VRN_RC_OK || code == VRN_RC_PASSWORD_EXPIRED) {
        kErrands[input[0] % std::size(kErrands)](client);
        client.close();
    }
    require(client.close() == VRN_RC_UNKNOWN_HANDLE, "no handle at the end");
    unlink(client.home.path("vrierror.log").c_str());
    return restored.substr(0, kEnoughData);
}

}  // namespace

// The linker sends these calls here: the input is the network, and the user is root.
// NOLINTBEGIN(bugprone-reserved-identifier): it dictates the names.
extern "C" {
int __wrap_connect(int, const sockaddr*, socklen_t) { return 0; }
ssize_t __wrap_send(int, const void*, size_t size, int) { return static_cast<ssize_t>(size); }

ssize_t __wrap_recv(int, void* room, size_t size, int) {
    size_t count = copyBytes({static_cast<uint8_t*>(room), size}, unread);
    unread = unread.subspan(count);
    return static_cast<ssize_t>(count);
}

uid_t __wrap_getuid() { return 0; }
}
// NOLINTEND(bugprone-reserved-identifier)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr uint16_t kAnyPort = 2000;
    static ApiClient client(kAnyPort);
    if (size == 0) return 0;
    std::string inLargePieces = converse(client, {data, size}, 40'000);
    require(inLargePieces.empty() || inLargePieces == converse(client, {data, size}, 61),
            "the same data whatever the buffer");
    return 0;
}
