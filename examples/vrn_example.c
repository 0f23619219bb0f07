/* Backs files up to a VARN server, lists them and restores them.
 *
 *     cc -o vrn-example vrn_example.c -lvrnapi
 *
 * The node's password comes from the environment variable VRN_PASSWORD, because other users can
 * read a command line. With PASSWORDACCESS GENERATE none is needed.
 */
#define _XOPEN_SOURCE 700 /* NOLINT(bugprone-reserved-identifier): asks for POSIX */

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <vrnapi.h>

#define FILE_SPACE "/example"

static uint32_t handle;
static char block[256 * 1024];
static const char* unfinishedCopy; /* a restored file that must not outlive a failure */

/* Ending the session aborts a transaction that is still open. */
static void fail(const char* what, const char* why) {
    fprintf(stderr, "vrn-example: %s: %s\n", what, why);
    if (unfinishedCopy) remove(unfinishedCopy);
    vrnTerminate(handle);
    exit(EXIT_FAILURE);
}

static void check(int16_t code, const char* what) {
    char message[VRN_MESSAGE_SIZE];
    if (code == VRN_RC_OK) return;
    vrnRCMsg(handle, code, message); /* says at least the code, whatever its result */
    fail(what, message);
}

/* /home/ann/notes becomes the high-level name /home/ann and the low-level name /notes. */
static ApiObjName nameOf(const char* path) {
    ApiObjName name = {FILE_SPACE, "", "", VRN_OBJECT_FILE};
    const char* slash = strrchr(path, '/');
    if (path[0] != '/') fail(path, "not a full path");
    if (slash - path > VRN_MAX_HIGH_LEVEL || strlen(slash) > VRN_MAX_LOW_LEVEL) {
        fail(path, strerror(ENAMETOOLONG));
    }
    memcpy(name.highLevel, path, slash - path);
    memcpy(name.lowLevel, slash, strlen(slash));
    return name;
}

static uint64_t sizeOf(const ApiBackQueryResp* backup) {
    return (uint64_t)backup->sizeEstimate.high << 32 | backup->sizeEstimate.low;
}

/* Sends a file in a transaction of its own and returns why that failed, if it did. The library
 * takes any size estimate; this program keeps it exact, so that a restore can be held to it. */
static int16_t store(const char* path, int alreadyCompressed) {
    ApiObjName name = nameOf(path);
    ApiMcBinding binding = {VRN_RECORD_VERSION};
    ApiObjAttributes attributes = {VRN_RECORD_VERSION};
    ApiBuffer data = {VRN_RECORD_VERSION, 0, 0, block};
    struct stat status;
    uint64_t bytesRead = 0;
    uint16_t reason;

    FILE* file = fopen(path, "rb");
    if (!file || fstat(fileno(file), &status) != 0) fail(path, strerror(errno));
    attributes.sizeEstimate.high = (uint64_t)status.st_size >> 32;
    attributes.sizeEstimate.low = (uint32_t)status.st_size;
    attributes.alreadyCompressed = alreadyCompressed;

    check(vrnBeginTxn(handle), path);
    check(vrnBindMC(handle, &name, VRN_SEND_BACKUP, &binding), path);
    int16_t sent = vrnSendObj(handle, VRN_SEND_BACKUP, NULL, &name, &attributes, NULL);
    while (sent == VRN_RC_OK && (data.length = fread(block, 1, sizeof block, file)) > 0) {
        bytesRead += data.length;
        sent = vrnSendData(handle, &data);
    }
    if (ferror(file)) fail(path, strerror(errno));
    fclose(file);
    if (sent == VRN_RC_OK && bytesRead != (uint64_t)status.st_size) {
        fail(path, "changed while it was read, or is not an ordinary file");
    }
    if (sent == VRN_RC_OK) sent = vrnEndSendObj(handle);

    int16_t ended =
        vrnEndTxn(handle, sent == VRN_RC_OK ? VRN_VOTE_COMMIT : VRN_VOTE_ABORT, &reason);
    if (sent != VRN_RC_OK && sent != VRN_RC_WILL_ABORT) return sent;
    return ended == VRN_RC_ABORTED && reason != 0 ? (int16_t)reason : ended;
}

static void backUp(const char* file) {
    char* path = realpath(file, NULL);
    if (!path) fail(file, strerror(errno));
    int16_t code = store(path, 0);
    if (code == VRN_RC_DATA_GREW) code = store(path, 1);
    check(code, path);
    printf("backed up %s\n", path);
    free(path);
}

static void beginListing(const ApiObjName* pattern) {
    ApiBackQuery query = {VRN_RECORD_VERSION, pattern, NULL, VRN_STATE_ACTIVE};
    check(vrnBeginQuery(handle, VRN_QUERY_BACKUP, &query), "query");
}

/* Gives the next backup of the listing, or ends the listing and returns 0. */
static int nextListed(ApiBackQueryResp* backup) {
    ApiBuffer result = {VRN_RECORD_VERSION, sizeof *backup, 0, backup};
    backup->version = VRN_RECORD_VERSION;
    int16_t code = vrnGetNextQObj(handle, &result);
    if (code == VRN_RC_MORE) return 1;
    if (code != VRN_RC_FINISHED && code != VRN_RC_NONE_FOUND) check(code, "query");
    check(vrnEndQuery(handle), "query");
    return 0;
}

static void list(void) {
    ApiObjName everything = {FILE_SPACE, "*", "/*", VRN_OBJECT_FILE};
    ApiBackQueryResp backup;
    for (beginListing(&everything); nextListed(&backup);) {
        printf("%12llu  %04d-%02d-%02d %02d:%02d  %s%s\n", (unsigned long long)sizeOf(&backup),
               backup.stored.year, backup.stored.month, backup.stored.day, backup.stored.hour,
               backup.stored.minute, backup.name.highLevel, backup.name.lowLevel);
    }
}

static ApiBackQueryResp findBackup(const char* path) {
    ApiObjName name = nameOf(path);
    ApiBackQueryResp backup;
    ApiBackQueryResp found = {0};
    int matches = 0;
    for (beginListing(&name); nextListed(&backup); ++matches) found = backup;
    if (matches != 1) fail(path, matches == 0 ? "no such backup" : "matches several backups");
    return found;
}

static void restore(const char* path, const char* copy) {
    ApiBackQueryResp backup = findBackup(path);
    ApiGetList wanted = {VRN_RECORD_VERSION, 1, &backup.id, NULL};
    ApiBuffer data = {VRN_RECORD_VERSION, sizeof block, 0, block};
    uint64_t bytesWritten = 0;

    FILE* file = fopen(copy, "wbx"); /* never over a file that exists */
    if (!file) fail(copy, strerror(errno));
    unfinishedCopy = copy;

    check(vrnBeginGetData(handle, 1, 0, &wanted), path);
    int16_t code = vrnGetObj(handle, &backup.id, NULL); /* VRN_RC_MORE even if it is empty */
    if (code == VRN_RC_FINISHED) fail(path, "the server did not send the backup");
    while (code == VRN_RC_MORE) {
        code = vrnGetData(handle, &data);
        if (fwrite(block, 1, data.used, file) != data.used) fail(copy, strerror(errno));
        bytesWritten += data.used;
    }
    if (code != VRN_RC_FINISHED) check(code, path);
    if (bytesWritten != sizeOf(&backup)) fail(path, "what arrived is not the size of the backup");
    check(vrnEndGetObj(handle), path);
    check(vrnEndGetData(handle), path);

    if (fclose(file) != 0) fail(copy, strerror(errno));
    unfinishedCopy = NULL;
    printf("restored %s to %s\n", path, copy);
}

static void signOn(void) {
    ApiVersion version = {VRN_API_VERSION, VRN_API_RELEASE, VRN_API_LEVEL};
    check(vrnInit(&handle, &version, NULL, NULL, getenv("VRN_PASSWORD"), NULL, NULL, NULL),
          "sign-on");

    ApiFsRegistration fileSpace = {VRN_RECORD_VERSION, FILE_SPACE, "example"};
    int16_t code = vrnRegisterFS(handle, &fileSpace);
    if (code != VRN_RC_FS_EXISTS) check(code, FILE_SPACE);
}

int main(int argc, char** argv) {
    if (argc >= 3 && strcmp(argv[1], "backup") == 0) {
        signOn();
        for (int i = 2; i < argc; ++i) backUp(argv[i]);
    } else if (argc == 2 && strcmp(argv[1], "list") == 0) {
        signOn();
        list();
    } else if (argc == 4 && strcmp(argv[1], "restore") == 0) {
        signOn();
        restore(argv[2], argv[3]);
    } else {
        fputs(
            "usage: vrn-example backup FILE...\n"
            "       vrn-example list\n"
            "       vrn-example restore LISTED-PATH NEW-FILE\n",
            stderr);
        return 2;
    }
    check(vrnTerminate(handle), "sign-off");
    if (fflush(stdout) != 0) fail("standard output", strerror(errno));
    return EXIT_SUCCESS;
}
