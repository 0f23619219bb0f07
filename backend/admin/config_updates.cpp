// UPDATE and RESET of the configuration of a database and of the database manager. An update's
// parameter block starts with a presence byte for each parameter; the values follow.

#include <iterator>
#include <optional>

#include "backend/admin/frame.h"
#include "backend/admin/handlers.h"
#include "vek/admin_config.h"

namespace {

struct UpdateField {
    uint8_t presenceOffset;
    uint16_t token;
    uint16_t valueOffset;
    uint16_t textSize = 0;  ///< 0: the value is a number
};

// In the order in which the library gets them: {presence byte, token, value, size of a text}.
constexpr UpdateField kDatabaseFields[] = {
    {0, 51, 0x2c},   {1, 25, 0x2e},   {2, 47, 0x30},   {3, 90, 0x34},         {5, 56, 0x38},
    {6, 22, 0x3e},   {8, 50, 0x42},   {10, 42, 0x48},  {12, 57, 0x4c},        {13, 46, 0x50, 512},
    {14, 9, 0x250},  {15, 30, 0x254}, {16, 35, 0x256}, {30, 37, 0xa6e},       {31, 39, 0xa70},
    {17, 1, 0x258},  {18, 34, 0x25a}, {19, 33, 0x25c}, {20, 18, 0x25e},       {21, 16, 0x260},
    {23, 17, 0x264}, {22, 23, 0x262}, {24, 6, 0x266},  {4, 38, 0x3c},         {25, 3, 0x268},
    {26, 15, 0x26a}, {42, 55, 0xa8c}, {27, 32, 0x26c}, {28, 20, 0x26e, 2046}, {29, 36, 0xa6c},
    {32, 48, 0xa72}, {34, 31, 0xa76}, {11, 40, 0x4a},  {35, 43, 0xa78},       {36, 41, 0xa7a},
    {37, 5, 0xa7c},  {38, 52, 0xa80}, {39, 45, 0xa84}, {40, 53, 0xa88},       {9, 54, 0x44},
    {41, 24, 0xa8a},
};

constexpr UpdateField kManagerFields[] = {
    {0, 94, 0x3c, 65},   {1, 95, 0x7d, 65},    {2, 93, 0xbe, 66},    {3, 26, 0x100},
    {4, 61, 0x102},      {5, 15, 0x104},       {6, 78, 0x108},       {7, 18, 0x10c},
    {9, 42, 0x150},      {10, 27, 0x154, 430}, {11, 28, 0x302, 50},  {8, 77, 0x110, 64},
    {21, 40, 0x4f2},     {22, 75, 0x4f4, 510}, {23, 74, 0x6f2, 510}, {24, 73, 0x8f0},
    {25, 72, 0x8f2},     {26, 41, 0x8f4},      {28, 20, 0x956},      {27, 47, 0x8f6, 96},
    {40, 48, 0x98c, 96}, {29, 71, 0x958, 8},   {30, 81, 0x960},      {34, 60, 0x970},
    {31, 12, 0x964},     {32, 13, 0x968},      {33, 80, 0x96c},      {35, 45, 0x972},
    {36, 43, 0x974},     {37, 79, 0x978},      {18, 29, 0x340},      {15, 33, 0x33a},
    {16, 34, 0x33c},     {17, 35, 0x33e},      {13, 31, 0x336},      {14, 32, 0x338},
    {12, 30, 0x334},     {19, 64, 0x342},      {20, 65, 0x344, 430}, {38, 7, 0x97a, 16},
    {39, 6, 0x98a},      {41, 44, 0x9ec},      {42, 49, 0x9f0},      {43, 19, 0x9f4},
    {44, 68, 0x9f8},     {45, 76, 0x9fa, 510}, {46, 1, 0xbf8},       {47, 21, 0xbfc},
    {48, 90, 0xc00},     {49, 92, 0xc04, 12},  {50, 91, 0xc10},      {51, 17, 0xc14},
    {52, 24, 0xc18, 28}, {53, 39, 0xc34, 32},  {54, 63, 0xc54, 32},  {55, 62, 0xc74, 32},
    {56, 67, 0xc94, 16}, {57, 66, 0xca4, 38},  {58, 25, 0xcca, 128}, {59, 69, 0xd4a},
};

struct clpParm_sqlfudb {
    uint8_t fields[0xa90];
    char database[kAliasSize];
};

struct clpParm_sqlfrdb {
    char database[kAliasSize];
};

/// Makes an entry of each field that is present and returns their count; none for an open text.
template <size_t kCount>
std::optional<uint16_t> listPresent(const UpdateField (&fields)[kCount],
                                    ConfigEntry (&entries)[kCount]) {
    auto& block = parameters<char[kParameterAreaSize]>();
    uint16_t count = 0;
    for (const UpdateField& field : fields) {
        if (block[field.presenceOffset] == 0) continue;
        char* value = &block[field.valueOffset];
        if (field.textSize > 0 && !isTerminated({value, field.textSize})) return std::nullopt;
        entries[count++] = {field.token, value};
    }
    return count;
}

}  // namespace

int clpbp_exe_sqlfudb() {
    auto& p = parameters<clpParm_sqlfudb>();
    ConfigEntry entries[std::size(kDatabaseFields)];
    std::optional<uint16_t> count = listPresent(kDatabaseFields, entries);
    if (!count || !isTerminated(p.database)) return refuseCommand();
    if (*count > 0) sqlfudb(p.database, *count, entries, &commandSqlca());
    return clp_send_cmdcb();
}

int clpbp_exe_sqlfusys() {
    ConfigEntry entries[std::size(kManagerFields)];
    std::optional<uint16_t> count = listPresent(kManagerFields, entries);
    if (!count) return refuseCommand();
    if (*count > 0) sqlfusys(*count, entries, &commandSqlca());
    return clp_send_cmdcb();
}

int clpbp_exe_sqlfrdb() {
    auto& p = parameters<clpParm_sqlfrdb>();
    if (!isTerminated(p.database)) return refuseCommand();
    sqlfrdb(p.database, &commandSqlca());
    return clp_send_cmdcb();
}

int clpbp_exe_sqlfrsys() {
    sqlfrsys(&commandSqlca());
    return clp_send_cmdcb();
}
