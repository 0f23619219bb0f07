/*
 * Wraps CPI-C calls, which report through output parameters, in methods that hand back the return
 * code, and runs a listening LU for them to reach. TestNetwork starts to listen and then writes
 * the side information; accept waits for the next caller and fills a Side, whose id the later
 * calls use.
 */
#include "test_network.h"

std::string record(std::string_view content) {
    // The length counts its own two bytes and goes high byte first: "abc" becomes 00 05 and then
    // the letters.
    size_t length = content.size() + 2;
    return std::string{static_cast<char>(length >> 8), static_cast<char>(length)}.append(content);
}

CM_INT32 Side::call(void (*function)(const ConversationId*, CM_INT32*)) const {
    // A call that leaves rc alone must not look like CM_OK.
    CM_INT32 rc = -1;
    function(&id, &rc);
    return rc;
}

CM_INT32 Side::set(void (*function)(const ConversationId*, const CM_INT32*, CM_INT32*),
                   CM_INT32 value) const {
    CM_INT32 rc = -1;
    function(&id, &value, &rc);
    return rc;
}

CM_INT32 Side::send(std::string_view data) {
    auto length = static_cast<CM_INT32>(data.size());
    CM_INT32 rc = -1;
    CMSEND(&id, data.data(), &length, &requestToSend, &rc);
    return rc;
}

CM_INT32 Side::sendError() {
    CM_INT32 rc = -1;
    CMSERR(&id, &requestToSend, &rc);
    return rc;
}

bool Side::partnerWantsToSend() {
    CM_INT32 rc = -1;
    CMTRTS(&id, &requestToSend, &rc);
    return rc == CM_OK && requestToSend == CM_REQ_TO_SEND_RECEIVED;
}

Side::Received Side::receive(CM_INT32 length) {
    Received got{.bytes = std::string(length, '\0')};
    CM_INT32 count = 0;
    CMRCV(&id, got.bytes.data(), &length, &got.data, &count, &got.status, &requestToSend, &got.rc);
    // The buffer was made at full length for the call to write into, so the unused rest is cut
    // off. If nothing arrived, count is 0 and bytes ends up empty.
    got.bytes.resize(count);
    return got;
}

TestNetwork::TestNetwork() : listener(cpicListen(kLu)) {
    require(listener >= 0, "listen");
    directory.write("side_information",
                    "# name partner mode program\n"
                    "NOBODY NETA.NOBODY MODE1 SIDETP\n"
                    "DBSIDE  NETA.DBSRV  MODE1  SIDETP  # the one that answers\n");
}

TestNetwork::~TestNetwork() { cpicStopListening(listener, kLu); }

Side TestNetwork::accept() const {
    Side side;
    require(cpicAccept(cpicNextCaller(listener), &side.id, &side.allocation) == CM_OK, "accept");
    return side;
}
