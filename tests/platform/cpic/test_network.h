// A private CPI-C network with one listening partner LU, and short forms of the CPI-C calls.
#pragma once

#include <string>
#include <string_view>

#include "cpic/partner.h"
#include "support/files.h"

/// A logical record with the given content.
std::string record(std::string_view content);

/// One end of a conversation. A plain call gives its return code.
struct Side {
    ConversationId id{};
    Allocation allocation{};
    CM_INT32 requestToSend = 0;

    CM_INT32 call(void (*function)(const ConversationId*, CM_INT32*)) const;
    CM_INT32 set(void (*function)(const ConversationId*, const CM_INT32*, CM_INT32*),
                 CM_INT32 value) const;
    CM_INT32 send(std::string_view data);
    CM_INT32 sendError();
    bool partnerWantsToSend();

    struct Received {
        CM_INT32 rc;
        CM_INT32 data;
        CM_INT32 status;
        std::string bytes;
    };
    Received receive(CM_INT32 length = 32767);
};

/// The side information DBSIDE leads to the LU, with the mode MODE1 and the program SIDETP.
struct TestNetwork {
    static constexpr char kLu[] = "NETA.DBSRV";

    TestNetwork();
    ~TestNetwork();

    /// Waits for the next conversation.
    Side accept() const;

    TempDir directory;
    ScopedEnv variable{"CPIC_DIR", directory.path()};
    int listener;
};
