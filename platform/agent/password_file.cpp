// The password file is a run of fixed records. It stays open after the agent has given up root.
#include "password_file.h"

#include <fcntl.h>
#include <libgen.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "common/scope_guard.h"
#include "common/text.h"
#include "session/agent/segment.h"

namespace {

constexpr char kFileName[] = "zaduzerav.passwords";

struct Account {
    char nodeName[sizeof CallerTexts::nodeName];
    char serverAddress[sizeof CallerTexts::serverAddress];
    be32 serverPort;
    SessionType sessionType;  // a node's password is not tried for an administrator of its name
};

struct Record {
    Account account;
    char password[kMaxPasswordLength + 1];
};

int file = -1;

// It is root's, and nobody else has any of the `forbidden` permissions.
bool isRootsOwn(int descriptor, mode_t type, mode_t forbidden) {
    struct stat status;
    return fstat(descriptor, &status) == 0 && (status.st_mode & S_IFMT) == type &&
           status.st_uid == 0 && (status.st_mode & forbidden) == 0;
}

Account accountOf(const Session& session) {
    Account account{.serverPort = session.serverPort, .sessionType = session.sessionType};
    copyText(account.nodeName, session.nodeName);
    copyText(account.serverAddress, session.serverAddress);
    return account;
}

// Leaves `offset` at the account's record or, when there is none, behind the last whole one.
bool findRecord(const Account& account, Record& record, off_t& offset) {
    for (offset = 0; pread(file, &record, sizeof record, offset) == sizeof record;
         offset += sizeof record) {
        if (memcmp(&record.account, &account, sizeof account) == 0) return true;
    }
    return false;
}

// The directory of this program, or -1. Whoever owns a directory further up could have put another
// in its place since the start, so the program must still be in it.
int openOwnDirectory() {
    constexpr char kSelf[] = "/proc/self/exe";
    char path[PATH_MAX] = {};
    if (readlink(kSelf, path, sizeof path - 1) <= 0) return -1;
    std::string name = basename(path);
    int directory = open(dirname(path), O_RDONLY | O_DIRECTORY);

    struct stat running, found;
    if (stat(kSelf, &running) == 0 &&
        fstatat(directory, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 &&
        running.st_dev == found.st_dev && running.st_ino == found.st_ino) {
        return directory;
    }
    close(directory);
    return -1;
}

}  // namespace

int openPasswordFile() {
    int directory = openOwnDirectory();
    ScopeGuard closeDirectory([&] { close(directory); });
    if (!isRootsOwn(directory, S_IFDIR, S_IWGRP | S_IWOTH)) return -1;

    int access = getuid() == 0 ? O_RDWR : O_RDONLY;
    file = openat(directory, kFileName, access | O_CREAT | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    return isRootsOwn(file, S_IFREG, S_IRWXG | S_IRWXO) ? file : -1;
}

// A reader takes no lock: its user could stop it while it holds one, and with it everybody else.
bool findPassword(const Session& session, std::span<char> password) {
    Record record;
    ScopeGuard forget([&] { wipe(record); });
    off_t offset = 0;
    return findRecord(accountOf(session), record, offset) &&
           copyText(password, fieldText(record.password));
}

bool keepPassword(const Session& session, std::string_view password) {
    if (flock(file, LOCK_EX) != 0) return false;
    Record record;
    ScopeGuard done([&] {
        wipe(record);
        flock(file, LOCK_UN);
    });
    off_t offset = 0;
    findRecord(accountOf(session), record, offset);
    record = {accountOf(session)};
    return copyText(record.password, password) &&
           pwrite(file, &record, sizeof record, offset) == sizeof record && fsync(file) == 0;
}
