// Reads the directory's text file, and the cell's name from it.
#include "directory_file.h"

#include <cstdlib>
#include <fstream>

#include "common/text.h"
#include "dce/xds.h"

namespace {

// The carriage return is here so that files with CRLF line ends read the same.
constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kGlobalRoot = "/.../";

/// The cell's schema: a keyword and the last arc of its attribute.
constexpr std::pair<std::string_view, int> kSchema[] = {
    {"comment", 30},     {"communication", 31},  {"protocol", 32},     {"locator", 33},
    {"native-name", 34}, {"type", 35},           {"product-name", 36}, {"product-release", 37},
    {"target", 38},      {"authentication", 39},
};

bool addAttribute(Attributes& entry, std::string_view keyword, const std::string& value) {
    for (const auto& [name, arc] : kSchema) {
        if (name != keyword) continue;
        // A repeated keyword adds another value to the attribute. The key is the dotted form by
        // which ds_read looks it up.
        entry[VEK_DCE_BASE_ARC "." + std::to_string(arc)].push_back(value);
        return true;
    }
    return false;
}

}  // namespace

Directory readDirectory() {
    const char* path = getenv("DCE_DIRECTORY");
    // Without the variable an empty path is opened, which fails and gives DS_E_UNAVAILABLE.
    std::ifstream file(path != nullptr ? path : "");
    if (!file) return {DS_E_UNAVAILABLE};

    Directory directory;
    Attributes* entry = nullptr;
    for (std::string whole; std::getline(file, whole);) {
        std::string_view line = trim(whole, kBlanks);
        if (line.empty() || line.front() == '#') continue;
        std::string_view keyword = slice(line, 0, line.find_first_of(kBlanks));
        // The value is the rest of the line, blanks within it included.
        std::string value(trim(slice(line, keyword.size()), kBlanks));
        if (keyword == "cell") {
            directory.cell = value;
        } else if (keyword == "object") {
            entry = &directory.entries[value];
        } else if (entry == nullptr || !addAttribute(*entry, keyword, value)) {
            // One unknown keyword, or an attribute before the first object, makes the whole file
            // unusable.
            return {DS_E_BAD_DIRECTORY};
        }
    }
    // This also catches a file that names no cell.
    if (!directory.cell.starts_with(kGlobalRoot)) return {DS_E_BAD_DIRECTORY};
    return directory;
}

// The name comes from strdup, so the caller releases it with free. On failure it is null.
void dce_cf_get_cell_name(char** name, uint32_t* status) {
    Directory directory = readDirectory();
    *name = directory.problem == 0 ? strdup(directory.cell.c_str()) : nullptr;
    *status = directory.problem == 0 && *name == nullptr ? DS_E_UNAVAILABLE : directory.problem;
}
