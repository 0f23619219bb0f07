// Turns message numbers and tokens into lines through the client library's catalogs.
#include "backend/process/catalog_lines.h"

#include <algorithm>

#include "backend/process/replies.h"
#include "backend/process/trace.h"
#include "vek/messages.h"

namespace {

constexpr size_t kMaxTokens = 15;
constexpr const char* kOwnCatalog = "vekclp.mo";
constexpr const char* kSqlCatalog = "veksql.mo";

constexpr TracePoint kPrepareTrace = tracePoint(85);
constexpr uint8_t kPrepareFailed = 2;

}  // namespace

void clp_prep_sqlca(sqlca* ca, int32_t message, const char* sqlerrp, Tokens tokens) {
    sqlags_string records[kMaxTokens] = {};
    size_t count = std::min(tokens.size(), kMaxTokens);
    for (size_t i = 0; i < count; ++i) {
        std::string_view token = tokens.begin()[i];
        // The record holds the address of the token's characters, not a copy, so the tokens must
        // outlive the prepare call below.
        records[i] = {static_cast<uint16_t>(token.size()), token.data()};
    }
    // Exactly 8 bytes are read without looking for a terminator, so a shorter name must come
    // padded.
    if (sqlerrp != nullptr) memmove(ca->sqlerrp, sqlerrp, sizeof ca->sqlerrp);
    padText(ca->sqlstate, "");

    int result = sqlage_prepare_sqlca(ca, static_cast<int>(count), message, records);
    // A failure is only traced; callers go on with the SQLCA as it stands.
    if (result != 0) kPrepareTrace.error(kPrepareFailed, result);
}

std::string_view formatMessage(std::span<char> text, int32_t message, Tokens tokens, int width) {
    sqlca ca = makeSqlca();
    clp_prep_sqlca(&ca, message, nullptr, tokens);
    // A larger buffer is cut to 1024 bytes: the 32768 bytes of the line buffer count as 1024 here.
    text = text.first(std::min(text.size(), kMessageSize));
    sqlaintp_api(text.data(), static_cast<int>(text.size()), width, kOwnCatalog, &ca);
    return fieldText(text);
}

int sendMessage(int32_t message, int catmsg, Tokens tokens) {
    // The returned view is not needed, because the text already stands in the buffer that
    // clp_send_msgline sends.
    formatMessage(clpbGlob.msgline.text, message, tokens);
    return clp_send_msgline(catmsg, 0);
}

int sendSqlcaText() {
    sqlaintp_api(clpbGlob.msgline.text, kMessageSize, kMessageWidth, kSqlCatalog, &commandSqlca());
    return clp_send_msgline(1, 0);
}
