// An application of libvrnapi for tests and benchmarks: an install directory with option files of
// its own, a session, and the call sequences that store and fetch an object. Link `vrnapi`.
#pragma once

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "support/files.h"
#include "support/process.h"
#include "support/store_server.h"
#include "vrnapi.h"

inline constexpr char kFileSpace[] = "/data";

/// What a session is opened with. Empty texts are not given.
struct ClientSetup {
    std::string stanza;       ///< further lines of the server's stanza in vrn.sys
    std::string userOptions;  ///< vrn.opt
    std::string config;       ///< the content of the application's configuration file
    std::string optionString;
    std::string node;
    std::string owner;
    std::string password = StoreServer::kPassword;
    std::string platform;
};

struct StoreRequest {
    uint32_t sendType = VRN_SEND_BACKUP;
    size_t piece = 65536;              ///< bytes in each call
    std::optional<uint64_t> estimate;  ///< by default the true size
    std::string owner;
    std::string info;
    std::string description;
};

inline ApiObjName objectName(std::string_view highLevel, std::string_view lowLevel,
                             uint8_t type = VRN_OBJECT_FILE) {
    ApiObjName name{.type = type};
    copyText(name.fileSpace, kFileSpace);
    copyText(name.highLevel, highLevel);
    copyText(name.lowLevel, lowLevel);
    return name;
}

inline ApiBuffer bufferOver(std::string_view bytes) {
    return {VRN_RECORD_VERSION, static_cast<uint32_t>(bytes.size()), 0,
            const_cast<char*>(bytes.data())};
}

/// Each operation returns the first code that is not a success, or 0.
class ApiClient {
public:
    explicit ApiClient(uint16_t serverPort) : port(serverPort) {
        require(symlink(buildPath("share/varn/vrcameng.txt").c_str(),
                        home.path("vrcameng.txt").c_str()) == 0,
                "symlink");
    }
    ~ApiClient() { close(); }

    /// Ends the last session, writes the option files and calls vrnInit.
    int open(const ClientSetup& setup = {}) {
        close();
        home.write("vrn.sys", "SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT " +
                                  std::to_string(port) + "\nNODENAME " + StoreServer::kNode + "\n" +
                                  setup.stanza);
        home.write("vrn.opt", setup.userOptions);
        std::string config = setup.config.empty() ? "" : home.write("config", setup.config);
        ApiVersion version{VRN_API_VERSION, VRN_API_RELEASE, VRN_API_LEVEL};
        return vrnInit(&handle, &version, setup.node.c_str(), setup.owner.c_str(),
                       setup.password.empty() ? nullptr : setup.password.c_str(),
                       setup.platform.empty() ? nullptr : setup.platform.c_str(), config.c_str(),
                       setup.optionString.c_str());
    }

    /// open(), and kFileSpace is registered.
    int openFileSpace(const ClientSetup& setup = {}) {
        if (int code = open(setup)) return code;
        ApiFsRegistration space{VRN_RECORD_VERSION, kFileSpace, "test"};
        int code = vrnRegisterFS(handle, &space);
        return code == VRN_RC_FS_EXISTS ? VRN_RC_OK : code;
    }

    int close() const { return vrnTerminate(handle); }

    /// Binds and begins an object and sends `data`, in a transaction that is open.
    int beginObject(const ApiObjName& name, std::string_view data,
                    const StoreRequest& how = {}) const {
        ApiMcBinding binding{VRN_RECORD_VERSION};
        if (int code = vrnBindMC(handle, &name, how.sendType, &binding)) return code;

        uint64_t size = how.estimate.value_or(data.size());
        ApiObjAttributes attributes{
            .version = VRN_RECORD_VERSION,
            .sizeEstimate = {static_cast<uint32_t>(size >> 32), static_cast<uint32_t>(size)},
            .infoLength = static_cast<uint16_t>(how.info.size()),
            .info = how.info.data()};
        copyText(attributes.owner, how.owner);
        ApiArchiveDesc archive{VRN_RECORD_VERSION, how.description.c_str()};
        ApiBuffer piece = bufferOver(slice(data, 0, how.piece));
        int code = vrnSendObj(handle, how.sendType, &archive, &name, &attributes, &piece);
        for (size_t at = piece.used; code == VRN_RC_OK && at < data.size(); at += piece.used) {
            piece = bufferOver(slice(data, at, how.piece));
            code = vrnSendData(handle, &piece);
        }
        return code;
    }

    int sendObject(const ApiObjName& name, std::string_view data,
                   const StoreRequest& how = {}) const {
        int code = beginObject(name, data, how);
        return code != VRN_RC_OK ? code : vrnEndSendObj(handle);
    }

    int commit() { return vrnEndTxn(handle, VRN_VOTE_COMMIT, &reason); }

    /// Stores one object in a transaction of its own.
    int store(const ApiObjName& name, std::string_view data, const StoreRequest& how = {}) {
        if (int code = vrnBeginTxn(handle)) return code;
        int code = sendObject(name, data, how);
        int ended = vrnEndTxn(handle, code ? VRN_VOTE_ABORT : VRN_VOTE_COMMIT, &reason);
        return code != VRN_RC_OK ? code : ended;
    }

    /// Runs a query to its end. That nothing matches is no failure.
    template <typename Query, typename Result>
    int query(uint32_t type, Query question, std::vector<Result>& results) const {
        results.clear();
        if (int code = vrnBeginQuery(handle, type, &question)) return code;
        Result result{VRN_RECORD_VERSION};
        ApiBuffer buffer{VRN_RECORD_VERSION, sizeof result, 0, &result};
        int code;
        while ((code = vrnGetNextQObj(handle, &buffer)) == VRN_RC_MORE) results.push_back(result);
        int ended = vrnEndQuery(handle);
        return code == VRN_RC_FINISHED || code == VRN_RC_NONE_FOUND ? ended : code;
    }

    int listBackups(const ApiObjName& pattern, std::vector<ApiBackQueryResp>& results,
                    uint8_t state = VRN_STATE_ACTIVE) const {
        return query(VRN_QUERY_BACKUP, ApiBackQuery{VRN_RECORD_VERSION, &pattern, "", state},
                     results);
    }

    /// Reads one object of a request that has begun, `piece` bytes at a time.
    int readObject(UInt64Pair id, std::string& data, size_t piece = 65536) const {
        data.clear();
        std::string room(piece, '\0');
        ApiBuffer buffer = bufferOver(room);
        int code = vrnGetObj(handle, &id, &buffer);
        for (; code == VRN_RC_MORE; code = vrnGetData(handle, &buffer)) data += room;
        if (code != VRN_RC_FINISHED) return code;
        data.append(room, 0, buffer.used);
        return vrnEndGetObj(handle);
    }

    int fetch(UInt64Pair id, std::string& data, size_t piece = 65536, bool archive = false) const {
        ApiGetList list{VRN_RECORD_VERSION, 1, &id};
        if (int code = vrnBeginGetData(handle, false, archive, &list)) return code;
        int code = readObject(id, data, piece);
        int ended = vrnEndGetData(handle);
        return code != VRN_RC_OK ? code : ended;
    }

    /// Fetches the active backup of a name.
    int restore(const ApiObjName& name, std::string& data, size_t piece = 65536) const {
        std::vector<ApiBackQueryResp> found;
        if (int code = listBackups(name, found)) return code;
        return found.size() == 1 ? fetch(found[0].id, data, piece) : VRN_RC_NONE_FOUND;
    }

    std::string errorLog() const { return readFile(home.path("vrierror.log")); }

    uint16_t port;
    uint32_t handle = 0;
    uint16_t reason = 0;  ///< of the last transaction
    TempDir home;         ///< VRNI_DIR

private:
    ScopedEnv directory_{"VRNI_DIR", home.path()};
    ScopedEnv userOptions_{"VRNI_CONFIG", home.path("vrn.opt")};
    ScopedEnv log_{"VRNI_LOG", std::nullopt};
};
