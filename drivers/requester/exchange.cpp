// The course of one request: served from a block of rows, or sent and answered.
#include "requester/exchange.h"

#include "requester/cursor_blocks.h"
#include "requester/error_mapping.h"
#include "requester/images.h"
#include "requester/rows.h"
#include "vek/sqlcodes.h"

namespace {

// Sets at most one of the flags. A class or type that is not listed keeps the defaults of
// req_flags, under which blocking is allowed and no cursor block is attached.
req_flags flagsOf(const sqljra& request) {
    if (request.requestClass == requestClass::kConnection) {
        return {.startup = request.type == connectionRequest::kStart};
    }
    if (request.requestClass != requestClass::kStatement) return {};
    switch (request.type) {
        case statementRequest::kInputWithoutData: return {.no_input_data = true};
        case statementRequest::kInputNames: return {.input_names = true};
        case statementRequest::kOpen: return {.open = true};
        case statementRequest::kClose: return {.close = true};
        case statementRequest::kDescribe:
        case statementRequest::kDescribeSecondForm: return {.describe = true};
        case statementRequest::kFetch: return {.fetch = true};
        case statementRequest::kCompound:
        case statementRequest::kCompoundSecondForm: return {.compound = true};
        case statementRequest::kCompoundResults: return {.compound_results = true};
        default: return {};
    }
}

/// Which half of a splittable request is asked for; 0 for a whole request.
uint8_t splitMode(const sqljra& request) {
    const auto* options = areaOf<RequestOptions>(request, area::kOptions);
    bool splittable = request.type == statementRequest::kSplittable1 ||
                      request.type == statementRequest::kSplittable2;
    return splittable && options != nullptr ? options->mode : 0;
}

void serveRow(sqlcacb& connection, const sqljra& request, sqlcp_ccb& cursor, Routine& routine) {
    sqlca& ca = sqlcaOf(request);
    sqlcp_reply in{connection, ca, cursor.block};
    uint16_t replyFlags = sqlcp_get_ca_retcode(in);
    if (routine.failed(in.status, 2)) return;
    // Counted as soon as the outcome is read, and before the flags are acted on, because a release
    // below may take the cursor's block away.
    ++cursor.rowsServed;

    // One branch at most runs, so a row that brings a release, the end of the data or an error has
    // no values read.
    if ((replyFlags & replyFlag::kReleaseThis) != 0) {
        routine.add(sqlcpdcb(connection, &cursor, true, ca));
    } else if ((replyFlags & replyFlag::kReleaseAll) != 0) {
        routine.add(sqlcpdac(connection, false, true, ca));
    } else if (ca.sqlcode == sqlcode::kNoMoreRows) {
        cursor.state = sqlcp_ccb::State::endOfData;
    } else if (ca.sqlcode >= 0) {
        routine.failed(sqlcp_get_data(in, areaOf<sqlda>(request, area::kOutput), &cursor), 2);
    }
}

/// Answers a FETCH without the server, if its cursor's block allows that.
bool serveFetch(sqlcacb& connection, const sqljra& request, req_flags& flags, Routine& routine) {
    sqlcp_ccb* cursor = findCursor(connection, cursorIdentityOf(request));
    if (cursor == nullptr) return false;
    if (cursor->state == sqlcp_ccb::State::endOfData) {
        sqlcpsca(sqlcaOf(request), tag::kRequest, sqlcode::kNoMoreRows);
        routine.add(retflag::kSqlcaSet);
        return true;
    }
    // If a block of 3 rows came with a FETCH, sqlcprrv has set rowsServed to 1 for the first. The
    // next two FETCHes find 1 and 2 and are served here; the one after them finds 3 and goes to
    // the server.
    if (cursor->rowsServed < cursor->rowsInBlock) {
        serveRow(connection, request, *cursor, routine);
        return true;
    }
    // The block is used up. With these flags sqlcprrv reads the reply through this cursor's block
    // and takes a new row count from it.
    flags.block_fetch = true;
    flags.ccb = cursor;
    return false;
}

void askServer(sqlcacb& connection, sqljra& request, req_flags& flags, Routine& routine) {
    // A pending reply belongs to a request that has gone out already, so the split mode is put
    // aside and the reply is collected.
    bool replyPending = connection.handle->replyPending == 1;
    uint8_t mode = replyPending ? 0 : splitMode(request);
    if (mode != RequestOptions::kReceiveOnly) {
        sqlcp_retflags status = routine.add(sqlcpsnd(connection, request, flags, replyPending));
        // The send sets awaitsReply. Without it no reply is coming, and a receive would wait for
        // nothing.
        if (hasEnded(status) || !flags.awaitsReply) return;
    }
    if (mode != RequestOptions::kSendOnly) routine.add(sqlcprrv(connection, request, flags));
}

}  // namespace

sqlcp_retflags sqlcpreq(sqlcacb& connection, sqljra& request) {
    Routine routine(RoutineId::request);
    sqlca& ca = sqlcaOf(request);
    if (const auto* output = areaOf<sqlda>(request, area::kOutput)) {
        // The length is that of the travelling image with room for sqln entries, not that of the
        // area in memory.
        request.areas[area::kOutput].length = sqldaImageSize(capacityOf(*output));
    }
    // The release stands last in the condition, so it runs for a terminate alone. If it fails, the
    // terminate is not sent.
    if (request.requestClass == requestClass::kConnection &&
        request.type == connectionRequest::kTerminate &&
        routine.failed(sqlcpdac(connection, false, true, ca), 1)) {
        return routine.status();
    }

    req_flags flags = flagsOf(request);
    if (!flags.fetch || !serveFetch(connection, request, flags, routine)) {
        askServer(connection, request, flags, routine);
    }
    // Set anew after each request that gets this far, so the mark goes away once a request ends
    // with another SQLCODE.
    connection.handle->replyPending = ca.sqlcode == sqlcode::kReplyPending ? 1 : 0;
    return routine.status();
}
