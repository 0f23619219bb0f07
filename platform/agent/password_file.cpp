// The password file is a run of fixed records. It stays open after the agent has given up root.
#include "password_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "common/scope_guard.h"
#include "common/text.h"

namespace {

struct Account {
    char nodeName[65];
    char serverAddress[65];
    be32 serverPort;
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
    Account account{.serverPort = session.serverPort};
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

// Runs `work` on a record that is wiped afterwards, while no other agent uses the file.
template <typename Work>
bool withRecord(Work work) {
    if (flock(file, LOCK_EX) != 0) return false;
    Record record;
    bool done = work(record);
    wipe(record);
    flock(file, LOCK_UN);
    return done;
}

}  // namespace

int openPasswordFile() {
    char program[PATH_MAX] = {};
    if (readlink("/proc/self/exe", program, sizeof program - 1) <= 0) return -1;
    std::string_view path = program;
    std::string home(slice(path, 0, path.rfind('/') + 1));

    int directory = open(home.c_str(), O_RDONLY | O_DIRECTORY);
    if (directory < 0) return -1;
    ScopeGuard closeDirectory([&] { close(directory); });
    if (!isRootsOwn(directory, S_IFDIR, S_IWGRP | S_IWOTH)) return -1;

    file =
        openat(directory, "zaduzerav.passwords", O_RDWR | O_CREAT | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    return isRootsOwn(file, S_IFREG, S_IRWXG | S_IRWXO) ? file : -1;
}

bool findPassword(const Session& session, std::span<char> password) {
    return withRecord([&](Record& record) {
        off_t offset = 0;
        return findRecord(accountOf(session), record, offset) &&
               copyText(password, fieldText(record.password));
    });
}

bool keepPassword(const Session& session, std::string_view password) {
    return withRecord([&](Record& record) {
        off_t offset = 0;
        findRecord(accountOf(session), record, offset);
        record = {accountOf(session)};
        return copyText(record.password, password) &&
               pwrite(file, &record, sizeof record, offset) == sizeof record && fsync(file) == 0;
    });
}
