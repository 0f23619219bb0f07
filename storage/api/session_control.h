// The life of a handle's session: opening it, keeping it alive, changing its password, ending it.
#pragma once

#include <string_view>

#include "api/anchor.h"

/// Replaces the handle's copy of the password, which must fit kPasswordSize.
int keepPassword(ApiSessData& data, std::string_view password);

/// Signs on as the options and the handle say. After an expired password the session is closed but
/// can be opened again; after any other failure it is terminated.
int StartSession(ApiSessData& data);

/// Asks whether the server still answers, and signs on afresh when it does not.
int apiCheckSession(ApiSessData& data);

/// Closes the session, or builds a new one if it is not signed on, for OpenPWSession.
int InitPWSession(ApiSessData& data);

/// Changes the password in a session of its own, then signs on with the new one.
int OpenPWSession(ApiSessData& data, std::string_view oldPassword, std::string_view newPassword);

/// Loads the handle's file-space table afresh, making it first if need be.
int GetMyFSTable(ApiSessData& data);

int loadPolicy(ApiSessData& data);

/// Ends the transaction and the session in whatever state, forgets the passwords and releases the
/// handle.
int ApiCleanUp(uint32_t handle);
