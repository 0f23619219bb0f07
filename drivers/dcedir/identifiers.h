// The object identifiers that the driver uses, encoded at compile time.
#pragma once

#include <string_view>

#include "dce/xom.h"

class ObjectId {
public:
    /// From the dotted form: "2.5.4.3".
    consteval explicit ObjectId(std::string_view dotted) {
        uint64_t root = takeArc(dotted);
        append(40 * root + takeArc(dotted));  // the first two arcs share a number
        while (!dotted.empty()) append(takeArc(dotted));
    }

    constexpr operator OM_object_identifier() const { return {length_, bytes_}; }

private:
    static constexpr uint64_t takeArc(std::string_view& dotted) {
        uint64_t arc = 0;
        for (; !dotted.empty() && dotted.front() != '.'; dotted.remove_prefix(1)) {
            arc = 10 * arc + (dotted.front() - '0');
        }
        if (!dotted.empty()) dotted.remove_prefix(1);
        return arc;
    }

    /// Seven bits a byte, most significant first; the top bit says that more follow.
    constexpr void append(uint64_t number, uint8_t more = 0) {
        if (number > 0x7F) append(number >> 7, 0x80);
        bytes_[length_++] = static_cast<char>(more | (number & 0x7F));
    }

    char bytes_[44] = {};
    uint32_t length_ = 0;
};

// The packages that a workspace needs.
inline constexpr ObjectId kDirectoryPackages[] = {ObjectId("1.3.12.2.1011.28.1"),
                                                  ObjectId("1.3.12.2.1107.1.3.100.0")};

// The types of a name's components.
inline constexpr ObjectId kCommonName("2.5.4.3");
inline constexpr ObjectId kCountryName("2.5.4.6");
inline constexpr ObjectId kLocalityName("2.5.4.7");
inline constexpr ObjectId kStreetAddress("2.5.4.9");
inline constexpr ObjectId kOrganizationName("2.5.4.10");
inline constexpr ObjectId kOrganizationalUnitName("2.5.4.11");
inline constexpr ObjectId DSX_TYPELESS_RDN("1.3.22.1.2.2");

// The database attributes of the cell's schema.
inline constexpr ObjectId DS_A_DB_Comment(VEK_DCE_BASE_ARC ".30");
inline constexpr ObjectId DS_A_DB_Communication_Protocol(VEK_DCE_BASE_ARC ".31");
inline constexpr ObjectId DS_A_DB_Database_Protocol(VEK_DCE_BASE_ARC ".32");
inline constexpr ObjectId DS_A_DB_Database_Locator_Name(VEK_DCE_BASE_ARC ".33");
inline constexpr ObjectId DS_A_DB_Native_Database_Name(VEK_DCE_BASE_ARC ".34");
inline constexpr ObjectId DS_A_DB_Object_Type(VEK_DCE_BASE_ARC ".35");
inline constexpr ObjectId DS_A_DB_Product_Name(VEK_DCE_BASE_ARC ".36");
inline constexpr ObjectId DS_A_DB_Product_Release(VEK_DCE_BASE_ARC ".37");
inline constexpr ObjectId DS_A_DB_Target_Database_Info(VEK_DCE_BASE_ARC ".38");
inline constexpr ObjectId DS_A_DB_Authentication(VEK_DCE_BASE_ARC ".39");
