// Reads and checks a message source.
#include "source.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "services/message_output.h"
#include "services/repository_format.h"

namespace {

// What is left of the reader's buffer beside the identifier, the form byte and the terminator.
constexpr size_t kMaxText = kMessageBufferSize - kIdentifierLength - 2;

std::string unquote(std::string_view quoted, const std::string& place) {
    constexpr std::string_view kEscapes = "nt\"\\", kEscaped = "\n\t\"\\";
    if (quoted.size() < 2 || !quoted.starts_with('"') || !quoted.ends_with('"')) {
        refuse(place, "expected a text in double quotes");
    }
    std::string text;
    std::string_view body = quoted.substr(1, quoted.size() - 2);
    for (size_t at = 0; at < body.size(); ++at) {
        if (body[at] == '"') refuse(place, "a quote inside a text needs a backslash");
        if (body[at] != '\\') {
            text += body[at];
            continue;
        }
        size_t escape = ++at < body.size() ? kEscapes.find(body[at]) : std::string_view::npos;
        if (escape == std::string_view::npos) refuse(place, "unknown escape");
        text += kEscaped[escape];
    }
    return text;
}

SourceMessage readFirstLine(const std::string& line, const std::string& place) {
    std::istringstream words(line);
    uint16_t number = 0;
    std::string letter, name, quoted;
    words >> number >> letter >> name;
    if (!std::getline(words, quoted) || number == 0) {
        refuse(place, "expected a number, a severity, a name and a text");
    }
    if (letter.size() != 1 || letter.find_first_of("TIWES") != 0) refuse(place, "unknown severity");
    unsigned severity = kSeverityLetters.find(letter);
    if (severity >= kIdentifiedSeverity && number >= kFirstTraceMessage) {
        refuse(place, "this number is too long for an identifier, so the severity must be T");
    }
    return {place, number, severity, name == "-" ? "" : name, unquote(trim(quoted), place)};
}

}  // namespace

void refuse(const std::string& place, const std::string& complaint) {
    std::fprintf(stderr, "%s: error: %s\n", place.c_str(), complaint.c_str());
    std::_Exit(EXIT_FAILURE);
}

std::vector<SourceMessage> readSource(const std::string& path) {
    std::ifstream file(path);
    if (!file) refuse(path, "cannot be read");
    std::vector<SourceMessage> messages;
    unsigned lineNumber = 0;
    for (std::string line; std::getline(file, line);) {
        std::string place = path + ":" + std::to_string(++lineNumber);
        std::string_view content = trim(line);
        if (content.empty() || content.starts_with('#')) continue;
        if (content.starts_with('"') && !messages.empty()) {
            messages.back().text += unquote(content, place);
        } else {
            messages.push_back(readFirstLine(line, place));
        }
        if (messages.back().text.size() > kMaxText) refuse(place, "the text is too long");
    }
    return messages;
}

std::string argumentTypes(const SourceMessage& message) {
    using Takes = Conversion::Takes;
    std::string types;
    auto add = [&types](const std::string& type) { types += (types.empty() ? "" : ", ") + type; };

    std::string_view rest = message.text;
    for (size_t at; (at = rest.find('%')) != std::string_view::npos;) {
        rest.remove_prefix(at + 1);
        Conversion conversion = takeConversion(rest);
        if (conversion.width == "*") add("int");
        if (conversion.precision == ".*") add("int");
        std::string integer = "int";
        if (conversion.size == "l") integer = "long";
        if (conversion.size == "ll") integer = "long long";
        switch (conversion.takes) {
            case Takes::invalid: refuse(message.place, "a conversion is malformed or not allowed");
            case Takes::nothing: break;
            case Takes::signedInteger: add(integer); break;
            case Takes::unsignedInteger: add("unsigned " + integer); break;
            case Takes::real: add("double"); break;
            case Takes::text: add("Text"); break;
        }
    }
    return types;
}
