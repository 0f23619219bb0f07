// A small XDS, and the name of the local cell, over a directory in a text file. The environment
// variable DCE_DIRECTORY names the file, which is read anew for every call:
//
//     # A line that begins with '#' is a comment.
//     cell /.../example
//
//     object /.../example/db/SAMPLE
//         type            D
//         native-name     SAMPLE
//         authentication  SERVER
//         protocol        VEKRA
//         communication   APPC;NETA;DBSRV;VEKSERVER;VEKMODE;PROGRAM
//
// Each line is a keyword and, after blanks, a value that runs to the end of the line. The lines
// after "object" are its attributes; repeat one to give it several values. Besides those above
// there are locator, target, comment, product-name and product-release. An object's name is global,
// and its typed components are written C=, O=, OU=, LN=, CN= and STA=.
#pragma once

#include "dce/xom.h"

/// Null for success; otherwise a private object with a DS_PROBLEM, which the caller deletes.
using DS_status = OM_object;
constexpr DS_status DS_SUCCESS = nullptr;
constexpr OM_object DS_DEFAULT_SESSION = nullptr;
constexpr OM_object DS_DEFAULT_CONTEXT = nullptr;

/// Values of DS_PROBLEM, and the status of dce_cf_get_cell_name.
enum : int32_t {
    DS_E_NO_SUCH_OBJECT = 1,
    DS_E_UNAVAILABLE = 2,    ///< the file cannot be read
    DS_E_BAD_DIRECTORY = 3,  ///< a line is not understood, or the cell has no global name
    DS_E_BAD_ARGUMENT = 4,
    DS_E_BAD_SESSION = 5,
    DS_E_NOT_SUPPORTED = 6,
};

enum : OM_type {
    DS_ALL_ATTRIBUTES = 707,
    DS_ATTRIBUTES = 709,
    DS_ATTRIBUTES_SELECTED = 710,
    DS_ATTRIBUTE_TYPE = 711,
    DS_ATTRIBUTE_VALUES = 713,
    DS_AVAS = 715,
    DS_ENTRY = 724,
    DS_INFO_TYPE = 734,
    DS_PROBLEM = 750,
    DS_RDNS = 755,
};

enum : int32_t { DS_TYPES_ONLY = 0, DS_TYPES_AND_VALUES = 1 };

// The classes of the public objects, under the arc for examples: 2.999.0.
constexpr OM_object_identifier DS_C_AVA{4, "\x88\x37\x00\x01"};
constexpr OM_object_identifier DS_C_DS_RDN{4, "\x88\x37\x00\x02"};
constexpr OM_object_identifier DS_C_DS_DN{4, "\x88\x37\x00\x03"};
constexpr OM_object_identifier DS_C_ENTRY_INFO_SELECTION{4, "\x88\x37\x00\x04"};

/// A list of these ends with an empty identifier.
struct DS_feature {
    OM_object_identifier feature;
    int32_t activated;
};

extern "C" {

OM_workspace ds_initialize();
DS_status ds_version(const DS_feature* features, OM_workspace workspace);
DS_status ds_shutdown(OM_workspace workspace);

/// Opens a session, which the caller deletes after ds_unbind.
DS_status ds_bind(OM_object model, OM_workspace workspace, OM_object* session);
DS_status ds_unbind(OM_object session);

/// Reads the selected attributes of one entry into a private object, which the caller deletes:
/// DS_ENTRY > DS_ATTRIBUTES > DS_ATTRIBUTE_TYPE and DS_ATTRIBUTE_VALUES.
DS_status ds_read(OM_object session, OM_object context, OM_object name, OM_object selection,
                  OM_object* result, int32_t* invokeId);

/// With status 0, gives the cell's global name, which the caller releases with free.
void dce_cf_get_cell_name(char** name, uint32_t* status);
}
