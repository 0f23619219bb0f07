// Moving and rearranging the data of tables. Every call reports in its sqlca. Arguments with
// numbered names are agreed between the front end and the library; reserved ones are null.
#pragma once

#include <cstdint>

#include "vek/admin_lists.h"
#include "vek/sqlca.h"

extern "C" {

int sqluexpr_api(const char* text1, MediaList* list1, MediaList* list2, ColumnList* columns,
                 void* area1, void* area2, void* area3, const char* text2, uint16_t action,
                 void* area4, void* reserved, sqlca* ca);

int sqluimpr_api(const char* text1, MediaList* list1, ColumnList* columns, void* area1, void* area2,
                 void* area3, const char* text2, uint16_t action, void* area4, void* area5,
                 void* indicators, void* reserved, sqlca* ca);

int sqluload_api(MediaList* list1, MediaList* list2, ColumnList* columns, void* area1, void* area2,
                 void* area3, const char* text1, const char* text2, uint16_t action, void* area4,
                 void* area5, MediaList* list3, MediaList* copyTarget, void* indicators,
                 void* reserved, sqlca* ca);

/// Asks how far a load has come.
int sqluqry_api(const char* text1, const char* text2, sqlca* ca);

/// Reorganizes a table.
int sqlureot_api(const char* table, const char* text1, const char* text2, sqlca* ca);

/// Quiesces the tablespaces of a table.
int sqluvqdp(const char* table, uint16_t value1, void* reserved, sqlca* ca);

}  // extern "C"
