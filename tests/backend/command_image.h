// The queue messages as a front end sees them, with their offsets written out.
#pragma once

#include <string>
#include <vector>

#include "support/hex.h"
#include "vek/queues.h"

/// Offsets in a command block.
namespace at {

inline constexpr size_t kPwprompt = 4;
inline constexpr size_t kBlockFlag = 8;
inline constexpr size_t kSqlcode = 1092;
inline constexpr size_t kSqlstate = 1211;
inline constexpr size_t kRequestCode = 1216;
inline constexpr size_t kParm = 1220;
inline constexpr size_t kEnd = 64724;

constexpr size_t blockSize(size_t index) { return 1036 + 8 * index; }
constexpr size_t blockReference(size_t index) { return 1040 + 8 * index; }

}  // namespace at

inline Image commandImage(int code, const Image& parm = Image()) {
    return Image(at::kEnd)
        .put32(0, at::kEnd - 4)
        .put32(at::kRequestCode, code)
        .put(at::kParm, parm.bytes);
}

/// Announces an extra block in `command` and returns the message that must follow.
inline std::string announceBlock(Image& command, size_t index, const std::string& payload) {
    command.put32(at::kBlockFlag, 1).put32(at::blockSize(index), payload.size() + 4);
    command.put32(at::blockReference(index), 0xF00D0000 + index);
    return Image().put32(0, payload.size()).bytes + payload;
}

/// A reply or a line.
struct Sent {
    Image image;

    explicit Sent(const sqlo_msg_hdr& message)
        : image(std::string_view(reinterpret_cast<const char*>(&message), 4 + message.length)) {}

    bool isReply() const { return image.bytes.size() == at::kEnd; }
    int catmsg() const { return image.get32(4); }
    int lastline() const { return image.get32(8); }
    std::string text() const { return image.text(12); }
};

/// Messages as one text: "<reply SQLCODE>\n" for a reply, "<last CATMSG>\n" for a closing line, and
/// any other line as it is, behind "<1>" when its flag is set.
inline std::string transcriptOf(const std::vector<Sent>& messages) {
    std::string all;
    for (const Sent& message : messages) {
        if (message.isReply()) {
            all += "<reply " + std::to_string(int32_t(message.image.get32(at::kSqlcode))) + ">\n";
        } else if (message.lastline() != 0) {
            all += "<last " + std::to_string(message.catmsg()) + ">\n";
        } else {
            all += (message.catmsg() != 0 ? "<1>" : "") + message.text();
        }
    }
    return all;
}
