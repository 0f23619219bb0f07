// The five ways of writing out a buffer.
#include "services/dump.h"

#include <cctype>

#include "services/code_set.h"

namespace {

constexpr size_t kGroupBytes = 4;
constexpr size_t kLineBytes = 32;

void printCharacter(FILE* stream, uint8_t byte) { fputc(isprint(byte) ? byte : '.', stream); }

}  // namespace

void PrintStr(FILE* stream, Bytes bytes, DumpMode mode) {
    for (size_t at = 0; at < bytes.size(); ++at) {
        switch (mode) {
            case DumpMode::ebcdicText: printCharacter(stream, ebcdictoascii[bytes[at]]); break;
            case DumpMode::text:
            case DumpMode::plainText: printCharacter(stream, bytes[at]); break;
            case DumpMode::groupedHex:
                if (at > 0 && at % kGroupBytes == 0) {
                    fputs(at % kLineBytes == 0 ? " \n" : " ", stream);
                }
                [[fallthrough]];
            case DumpMode::hex: fprintf(stream, "%.2X", bytes[at]); break;
        }
    }
}

size_t dumpSize(size_t count, DumpMode mode) {
    if (mode == DumpMode::hex) return 2 * count;
    if (mode != DumpMode::groupedHex || count == 0) return count;
    return 2 * count + (count - 1) / kGroupBytes + (count - 1) / kLineBytes;
}
