// The library's return codes for the C library's error numbers.
#include <cerrno>

#include "services/files/attributes.h"
#include "services/return_codes.h"
#include "services/trace.h"

namespace {

// The number of errors that the platform defines.
constexpr int kErrorCount = 94;

struct Translation {
    int error;
    int code;
};

constexpr Translation kTranslations[] = {
    {0, rc::kOk},
    {EPERM, rc::kNoAccess},
    {EAGAIN, rc::kNoAccess},
    {EACCES, rc::kNoAccess},
    {ENOTDIR, rc::kNoAccess},
    {EISDIR, rc::kNoAccess},
    {ETXTBSY, rc::kNoAccess},
    {EROFS, rc::kNoAccess},
    {ENAMETOOLONG, rc::kNoAccess},
    {ENOENT, rc::kNoSuchFile},
    {ENODEV, rc::kNoSuchFile},
    {EIO, rc::kIoError},
    {ENFILE, rc::kIoError},
    {EMFILE, rc::kIoError},
    {E2BIG, rc::kNoMemory},
    {ENOMEM, rc::kNoMemory},
    {EEXIST, rc::kFileExists},
    {EFBIG, rc::kFileTooBig},
    {ENOSPC, rc::kDiskFull},
};

int codeOf(int error) {
    for (const Translation& row : kTranslations) {
        if (row.error == error) return row.code;
    }
    return rc::kSystemError;
}

}  // namespace

int TransErrno(int error, const char* function) {
    int code = codeOf(error);
    if (error < 0 || error >= kErrorCount) {
        trLogPrintf(tr::kFileOps, "TransErrno: Larger than errno in %s, errno = %d\n", function,
                    error);
    } else if (code == rc::kSystemError) {
        trLogPrintf(tr::kFileOps, "TransErrno: Unexpected error from %s, errno = %d\n", function,
                    error);
    }
    trPrintf(tr::kFileOps | tr::kError, "TransErrno: Received error from %s, errno = %d, rc = %d\n",
             function, error, code);
    return code;
}
