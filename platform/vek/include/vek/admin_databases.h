// Administration of instances, databases and packages. Every call reports in its sqlca. Arguments
// with numbered names are agreed between the front end and the library; reserved ones are null.
#pragma once

#include <cstdint>

#include "common/endian.h"
#include "vek/admin_lists.h"
#include "vek/sqlca.h"

struct CreationArea {
    uint8_t opaque[316];
    be32 parts[3];  ///< references; null where the command has none
};

extern "C" {

// Instances.
int sqleatin_api(const char* instance, const char* user, const char* password, sqlca* ca);
int sqledtin_api(sqlca* ca);
int sqlegins_api(char* instance, sqlca* ca);
int sqleregs_api(uint16_t value1, void* area1, sqlca* ca);
int sqledreg_api(uint16_t value1, void* area1, sqlca* ca);

/// Forces applications off. A negative count names no entry of the list.
int sqlefrce_api(int32_t count, const be32* applications, uint16_t value1, sqlca* ca);

// Databases.
int sqlecrea_api(const char* database, const char* text1, const char* text2, CreationArea* creation,
                 void* area1, char reserved1, void* reserved2, sqlca* ca);
int sqledrpd_api(const char* database, const char* text1, sqlca* ca);
int sqlemgdb_api(const char* database, const char* user, const char* password, sqlca* ca);
int sqlerstd_api(const char* database, const char* user, const char* password, sqlca* ca);
int sqle_activate_db_api(const char* database, const char* user, const char* password,
                         void* reserved, sqlca* ca);
int sqle_deactivate_db_api(const char* database, const char* user, const char* password,
                           void* reserved, sqlca* ca);
int sqluadau(void* authorizations, sqlca* ca);

// Packages and stored procedures.
int sqlaprep(const char* text1, const char* text2, OptionList* options, sqlca* ca);
int sqlabndx(const char* text1, const char* text2, OptionList* options, sqlca* ca);
int sqlarbnd(const char* package, sqlca* ca, void* reserved);
int sqleproc_api(const char* procedure, void* area1, void* reserved1, void* reserved2, sqlca* ca);

}  // extern "C"
