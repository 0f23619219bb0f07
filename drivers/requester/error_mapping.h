// From the result of a failed service to an SQLCODE with its tokens.
#pragma once

#include <string_view>

#include "vek/request.h"

/// The components whose results sqlcpmap knows.
inline constexpr int32_t kSystemServices = 15;
inline constexpr int32_t kCommunicationLayer = 43;

/// The module tags that name a failure's place in `sqlerrp`.
namespace tag {

inline constexpr std::string_view kEntry = "SQLC_AR0";
inline constexpr std::string_view kStart = "SQLCPSTR";
inline constexpr std::string_view kStop = "SQLCPSTP";
inline constexpr std::string_view kRequest = "SQLCPREQ";
inline constexpr std::string_view kSend = "SQLCPSND";
inline constexpr std::string_view kReceive = "SQLCPRRV";
inline constexpr std::string_view kWrite = "SQLCPMD";
inline constexpr std::string_view kBlockingRead = "SQLCPGD1";
inline constexpr std::string_view kPollingRead = "SQLCPGD2";
inline constexpr std::string_view kCursor = "SQLCPCCB";

}  // namespace tag

/// Where the tokens come from. An SQLCODE reads only the member that it needs.
struct ErrorDetail {
    int32_t result = 0;
    std::string_view text;
    const sqlcc_comhandle* handle = nullptr;
    const sqlcc_cond* cond = nullptr;
};

int32_t sqlcpmap(int32_t component, int32_t result);

/// Sets the SQLCODE, its tokens and the module tag, and leaves the rest of the area alone.
void sqlcpsca(sqlca& ca, std::string_view module, int32_t code, const ErrorDetail& detail = {});

void reportCommFailure(sqlca& ca, std::string_view module, int16_t result,
                       const sqlcacb& connection, const sqlcc_cond& cond);

/// Reports that something does not fit the caller's areas, and returns retflag::kSqlcaSet.
sqlcp_retflags reportBadDescriptor(sqlca& ca);

/// These two report a failure and return retflag::kHardFailure.
sqlcp_retflags reportServiceFailure(sqlca& ca, std::string_view module, int result);
sqlcp_retflags reportMalformedReply(sqlca& ca, std::string_view module);
