// Compiles message sources into the repository file and into one header of constants each.
// Usage: varn_message_compiler REPOSITORY HEADER-DIRECTORY SOURCE...
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "services/repository_format.h"
#include "source.h"

namespace {

// The formats of a client that chooses none: 12/31/1999, 23:59:59 and 1,000.00.
constexpr uint8_t kDefaultFormat = 1;

void padToRecord(std::string& image) {
    image.resize((image.size() + kRepositoryRecordSize - 1) / kRepositoryRecordSize *
                 kRepositoryRecordSize);
}

void appendSegments(std::string& image, const SourceMessage& message) {
    std::string text = kPrintfForm + message.text;
    for (size_t at = 0; at < text.size(); at += SegmentHeader::kMaxText) {
        std::string_view piece = slice(text, at, SegmentHeader::kMaxText);
        bool more = at + piece.size() < text.size();
        image += asText(bytesOf(SegmentHeader::of(more, message.severity, piece.size())));
        image += piece;
    }
}

std::string repositoryImage(const std::map<unsigned, SourceMessage>& messages) {
    ControlRecord control{
        .dateFormat = kDefaultFormat, .timeFormat = kDefaultFormat, .numberFormat = kDefaultFormat};
    padText(control.magic, kRepositoryMagic);
    std::string image(asText(bytesOf(control)));

    // The index has no stated end. It covers every number, so that none reads text as its entry.
    image.resize(indexOffset(UINT16_MAX + 1));
    for (const auto& [number, message] : messages) {
        padToRecord(image);
        size_t record = image.size() / kRepositoryRecordSize + 1;
        if (record > UINT16_MAX) refuse(message.place, "the repository is full");
        image.replace(indexOffset(number), sizeof(be16), asText(bytesOf(be16(record))));
        appendSegments(image, message);
    }
    padToRecord(image);
    return image;
}

std::string headerText(const std::string& area, const std::vector<SourceMessage>& messages) {
    std::ostringstream text;
    text << "// Generated from messages/varn/" << area << ".msg.\n"
         << "#pragma once\n\n#include \"services/message.h\"\n\nnamespace msg {\n";
    for (const SourceMessage& message : messages) {
        std::string types = argumentTypes(message);
        if (message.name.empty()) continue;
        text << "inline constexpr Message<" << types << "> " << message.name << "{"
             << message.number << "};\n";
    }
    text << "}  // namespace msg\n";
    return text.str();
}

void write(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary);
    if (!(file << content << std::flush)) refuse(path, "cannot be written");
}

// A header that has not changed keeps its date, so rewording a text recompiles nothing.
void writeIfChanged(const std::string& path, const std::string& content) {
    std::ostringstream present;
    present << std::ifstream(path).rdbuf();
    if (present.str() != content) write(path, content);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) refuse(argv[0], "expected a repository, a header directory and sources");
    std::map<unsigned, SourceMessage> all;
    std::set<std::string> names;
    for (std::string path : std::span(argv + 3, argv + argc)) {
        std::vector<SourceMessage> messages = readSource(path);
        for (const SourceMessage& message : messages) {
            if (!all.emplace(message.number, message).second) {
                refuse(message.place, "the number is taken at " + all[message.number].place);
            }
            if (!message.name.empty() && !names.insert(message.name).second) {
                refuse(message.place, "the name is taken");
            }
        }
        path.erase(0, path.rfind('/') + 1);
        std::string area = path.substr(0, path.rfind('.'));
        writeIfChanged(std::string(argv[2]) + "/" + area + ".h", headerText(area, messages));
    }
    write(argv[1], repositoryImage(all));
}
