// The lists that administrative calls take. They lie in a parameter area, so they are images and
// point by reference (sqloResolveReference). An `opaque` field is agreed between the front end and
// the library; the back end passes it on unread. A null reference means that the entries are
// absent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/endian.h"

struct ShortList {
    uint8_t opaque[4];
    be32 entries;  ///< reference
};

/// The places that a utility reads or writes.
struct MediaList {
    char type;
    uint8_t opaque[7];
    be32 entries;  ///< reference
};

namespace media {

inline constexpr char kList = 'L';
inline constexpr char kSecondList = 'U';  ///< only for backup and restore
inline constexpr char kInline = 'O';

}  // namespace media

inline constexpr size_t kMaxListedColumns = 255;

/// The columns that export, import and load work on.
struct ColumnList {
    sbe16 method;
    sbe16 count;
    struct {
        uint8_t opaque[4];
        be32 target;  ///< reference
    } columns[kMaxListedColumns];
};

namespace columns {

inline constexpr int16_t kByName = 'N';   ///< each column's target is its name
inline constexpr int16_t kByTable = 'L';  ///< the first column's target describes them all

}  // namespace columns

/// The options of precompile and bind.
struct OptionList {
    uint8_t header[8];
    struct {
        be32 type;
        be32 value;  ///< a number, or a reference to a text
    } options[47];
    uint8_t unused[4];
};

static_assert(sizeof(ShortList) == 8 && sizeof(MediaList) == 12);
static_assert(sizeof(ColumnList) == 0x7fc && sizeof(OptionList) == 0x184);
