// Policy sets: the management classes through which the server decides how it keeps objects. The
// library holds the set of its own node and at most one of another node.
//
// A set lives in a memory pool of its own until the next query. Its texts are never null, unless
// noted; one that the server has not sent is empty. Values that the library only hands on are named
// for the item that carries them.
#pragma once

#include <string_view>

#include "session/session.h"

struct CopyGroup {
    static constexpr uint8_t kModified = 1;
    static constexpr uint8_t kAbsolute = 2;

    const char* name = "";
    uint32_t number = 0;
    uint16_t value4030 = 0;
    uint16_t value4040 = 0;  ///< this and the next three: backup only
    uint16_t value4050 = 0;
    uint16_t value4060 = 0;
    uint16_t value4070 = 0;
    uint16_t value4080 = 0;     ///< archive only
    uint8_t serialization = 0;  ///< 1 static, 2 shared static, 3 shared dynamic, else dynamic
    uint8_t mode = 0;
    const char* destination = "";
};

struct MgmtClass {
    CopyGroup* backupGroup = nullptr;
    CopyGroup* archiveGroup = nullptr;
    uint32_t number = 0;
    const char* name = "";
    const char* description = "";
    uint8_t technique = 0;  ///< of space management: 1 automatic, 2 selective, 3 none
    uint16_t value3050 = 0;
    bool flag = false;
    const char* text3070 = nullptr;
    MgmtClass* next = nullptr;
};

struct PolHdr {
    const char* domainName = "";
    const char* policySetName = "";
    const char* defaultClassName = "";
    uint32_t defaultClassNumber = 0;
    uint32_t gracePeriodNumber = 0;
    uint16_t value2070 = 0;
    uint16_t value2080 = 0;
    nfDate activationDate{};
    uint16_t classCount = 0;
    uint16_t longestClassName = 0;
    bool backupGroupsSeen = false;
    bool archiveGroupsSeen = false;
    MgmtClass* classList = nullptr;     ///< the server's classes, the last one sent first
    MgmtClass* defaultClass = nullptr;  ///< "DEFAULT": a copy of the class named as the default
    MgmtClass* unknownClass = nullptr;
    MgmtClass* gracePeriodClass = nullptr;
    int pool = 0;
};

/// `other` is the other node's set while one is held, else the own node's.
enum class PolicySlot { own, other };

/// Fetches the set of `node`; an empty name is the own node's. For the own node it also resolves
/// the classes that the options name.
int psqSendQuery(Session& session, std::string_view node = {});

/// Destroys both sets, and with them the classes that the options point to.
void psqDiscardSets();

// Each of the following gives null while no set is held.

PolHdr* psqGetPolHdr(PolicySlot slot = PolicySlot::own);

/// The class of exactly this name, or null. An empty name and "DEFAULT" give the default class.
MgmtClass* psqGetMC(std::string_view name, PolicySlot slot = PolicySlot::own);

/// The class of a number; the set's `unknownClass` when none has it.
MgmtClass* psqGetMC_N(uint32_t number, PolicySlot slot = PolicySlot::own);
const char* psqGetMCName(uint32_t number, PolicySlot slot = PolicySlot::own);

/// The sorted names of the server's classes and a null, in an array that the caller frees.
const char** psqGetMCList(PolicySlot slot = PolicySlot::own);
