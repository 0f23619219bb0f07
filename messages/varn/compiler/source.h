// The editable message sources. services.msg explains their format.
#pragma once

#include <string>
#include <vector>

struct SourceMessage {
    std::string place;  ///< file and line, for complaints
    unsigned number;
    unsigned severity;
    std::string name;  ///< empty for a message without a constant
    std::string text;
};

/// Reports a fault in the sources and ends the program.
[[noreturn]] void refuse(const std::string& place, const std::string& complaint);

std::vector<SourceMessage> readSource(const std::string& path);

/// The C++ types that a message's conversions take, separated by commas.
std::string argumentTypes(const SourceMessage& message);
