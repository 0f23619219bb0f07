// The settings of this client, which decide how its connections behave.
#pragma once

#include <cstdint>

#include "common/endian.h"
#include "vek/sqlca.h"

struct ClientSetting {
    be16 type;
    be16 value;
};

namespace setting {

/// The types run from 1 to kTypeCount.
inline constexpr uint16_t kConnectType = 1;
inline constexpr uint16_t kType2 = 2;  ///< 1 VEK, 2 STD
inline constexpr uint16_t kType3 = 3;  ///< 1 EXPLICIT, 2 CONDITIONAL, 3 AUTOMATIC
inline constexpr uint16_t kType4 = 4;  ///< 0 NONE, 1 ONEPHASE, 2 TWOPHASE
inline constexpr uint16_t kType5 = 5;  ///< a plain number
inline constexpr uint16_t kTypeCount = 5;

}  // namespace setting

extern "C" {

/// Fills in the value of each setting's type. A result other than 0 means that it could not.
int sqleqryc_api(ClientSetting* settings, uint16_t count, sqlca* ca);

int sqlesetc_api(const ClientSetting* settings, uint16_t count, sqlca* ca);

}  // extern "C"
