// Trace and error log as text: one line a record, each appended with a single write, so that
// several processes can share a file and a signal handler can trace.
#include "vek/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "common/text.h"

namespace {

// Builds each record in a buffer on the stack and writes it to the trace file, or to the log and
// the trace for failures. The constructors of Record put down the common prefix, the public
// functions append their own fields, and writeTo adds the newline and makes the write. The
// settings come from the environment on first use, or again whenever sqltinit is called. Records
// are not filtered here by settings.events; _sqltevents only hands that mask to callers.
constexpr size_t kBytesShown = 1024;

struct Settings {
    bool known = false;
    uint32_t events = 0;
    int trace = -1;
    int log = -1;
};
Settings settings;

// Leaves -1 in file when the variable is unset or the open fails, which writeTo takes as switched
// off. O_APPEND makes each write land at the current end, even with other processes writing.
void reopen(int& file, const char* variable) {
    if (file >= 0) close(file);
    const char* path = getenv(variable);
    file = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
}

const char* componentName(Component component) {
    switch (component) {
        case Component::requester: return "requester";
        case Component::backEnd: return "backend";
        case Component::cpic: return "cpic";
        case Component::directory: return "directory";
    }
    return "unknown";
}

const char* kindName(uint8_t kind) {
    return kind == kTraceError.code ? "error" : kind == kTraceSqlca.code ? "sqlca" : "data";
}

/// One record: "<seconds> <pid> <what> ...".
struct Record {
    // Hexadecimal doubles the size, so one value at the limit takes 2048 characters and leaves 256
    // for the rest of the record.
    char line[2 * kBytesShown + 256];
    TextWriter text{line};

    explicit Record(const char* what) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        text.format("%lld.%06ld %d %s", static_cast<long long>(now.tv_sec), now.tv_nsec / 1000,
                    getpid(), what);
    }

    Record(const char* what, Component component, int function) : Record(what) {
        text.format(" %s function %d", componentName(component), function);
    }

    /// Shows a text as it is and anything else in hexadecimal.
    void show(Bytes bytes) {
        // A value of 3000 bytes shows its first 1024, followed by " of 3000 bytes".
        Bytes shown = bytes.first(bytes.size() < kBytesShown ? bytes.size() : kBytesShown);
        // An empty value counts as text and appears as a pair of quotes.
        bool isText = true;
        for (uint8_t byte : shown) isText = isText && byte >= ' ' && byte <= '~';
        if (isText) {
            text.append(" \"").append(asText(shown)).append('"');
        } else {
            text.append(" x'");
            for (uint8_t byte : shown) text.format("%02X", byte);
            text.append('\'');
        }
        if (shown.size() < bytes.size()) text.format(" of %zu bytes", bytes.size());
    }

    void trace() { writeTo(settings.trace); }

    void log() {
        writeTo(settings.log);
        writeTo(settings.trace);
    }

    // The descriptor has to come by reference: the first record may arrive before the settings are
    // read, and sqltinit then changes the very field that file refers to. A copy would still hold
    // -1 and the record would be lost.
    void writeTo(const int& file) {
        if (!settings.known) sqltinit();
        if (file < 0) return;
        line[text.size()] = '\n';
        // A failed write loses the record without telling the caller.
        [[maybe_unused]] ssize_t written = write(file, line, text.size() + 1);
    }
};

void traceExit(const char* what, Component component, int function, int32_t result) {
    Record record(what, component, function);
    record.text.format(" result %d", result);
    record.trace();
}

}  // namespace

void sqltinit() {
    reopen(settings.trace, "VEK_TRACE");
    reopen(settings.log, "VEK_LOG");
    const char* events = getenv("VEK_TRACE_EVENTS");
    // Without a trace file no event is on; with one, an unset variable turns all of them on. Base
    // 0 accepts 16, 0x10 and 020 alike.
    settings.events = settings.trace < 0 ? 0 : events ? strtoul(events, nullptr, 0) : UINT32_MAX;
    settings.known = true;
}

uint32_t _sqltevents() {
    if (!settings.known) sqltinit();
    return settings.events;
}

void _sqltspid(uint32_t partner) {
    Record record("partner");
    record.text.format(" %u", partner);
    record.trace();
}

void sqltEntr_fnc(Component component, int function) {
    Record("entry", component, function).trace();
}

void sqltEntr_cei(Component component, int function) {
    Record("interface-entry", component, function).trace();
}

void sqltRet_fnc(Component component, int function, int32_t result) {
    traceExit("exit", component, function, result);
}

void sqltRet_cei(Component component, int function, int32_t result) {
    traceExit("interface-exit", component, function, result);
}

void sqltData(uint32_t probeId, size_t size, const void* data) {
    // The identifier packs four bytes, highest first: 0x02010A05 gives kind 2, component 1,
    // function 10 and probe 5.
    auto [kind, component, function, probe] = be32(probeId).bytes;
    Record record(kindName(kind), static_cast<Component>(component), function);
    record.text.format(" probe %d", probe);
    record.show({static_cast<const uint8_t*>(data), size});
    record.trace();
}

void sqlo_trce(int signal, int code, void* /*context*/) {
    Record record("signal");
    record.text.format(" %d code %d", signal, code);
    record.trace();
}

void sqlt_logerr_zrc(Component component, int function, int probe, int result, int severity) {
    Record record("failure", component, function);
    record.text.format(" probe %d result %d severity %d", probe, result, severity);
    record.log();
}

void sqltfast2(Component component, int function, int probe, int code, std::string_view tokens) {
    Record record("first-failure", component, function);
    record.text.format(" probe %d code %d", probe, code);
    // Tokens are separated by 0xFF, and trailing separators are dropped first: "T1", 0xFF, "A",
    // 0xFF shows "T1" and "A".
    for (tokens = trimRight(tokens, "\xFF"); !tokens.empty();) {
        std::string_view token = slice(tokens, 0, tokens.find('\xFF'));
        record.show(asBytes(token));
        // After the last token this start lies one past the end, so the loop relies on slice
        // giving an empty view there.
        tokens = slice(tokens, token.size() + 1);
    }
    record.log();
}
