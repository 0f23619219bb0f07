// Scripted administrative and monitor calls, which take the place of the client library's.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "support/files.h"

struct LibraryCall {
    std::vector<uintptr_t> arguments;

    template <typename T = char>
    T* pointer(size_t index) const {
        return reinterpret_cast<T*>(arguments.at(index));
    }
    /// Copies bytes to where an argument points.
    void store(size_t index, const std::string& bytes) const {
        bytes.copy(pointer(index), bytes.size());
    }
};

/// Every call, changes of directory too, adds a line to `statements.log`: `sqlfrdb(P+0, ca)`. An
/// address in the parameter area shows as its hexadecimal offset, and any other as "*".
struct LibraryDouble {
    /// SQLCODEs for the next calls of a name. For "cd", the results.
    std::map<std::string, std::deque<int32_t>> outcomes;
    /// Runs within each call of a name, after its SQLCODE has been set.
    std::map<std::string, std::function<void(const LibraryCall&)>> scripts;
    /// Gives the SQLCODE of a call that has none in `outcomes`.
    std::function<int32_t()> otherOutcome = [] { return 0; };
    int result = 0;

    /// The return-code records of the trace, each as "function.probe=bytes ".
    std::string traced;
    std::string takeTraced() { return std::exchange(traced, ""); }
};
inline LibraryDouble library;
void resetLibrary();

/// Where the pointer slot at this offset of the parameter area points: "0", "P+…", or the text in
/// an extra block. For use within a call.
std::string slotTarget(size_t offset);

/// A back end with auto-commit, in which replies join the log too. Times read as UTC.
class AdminTest : public BackEndTest {
protected:
    AdminTest();
    void TearDown() override;

    /// Runs a command once for each message that it sends, with that write failing, and expects
    /// it to end there with nothing left allocated.
    static void expectEndAtEveryFailedWrite(const std::function<Exchange()>& command);
};

/// A file of tests/backend/expected/.
std::string expectedText(const std::string& name);

/// The parameters or fields that the lines of a report are labelled with, and "-" for a blank line.
/// Only lines that contain `part` count.
std::string labelsOf(const Exchange& exchange, const std::string& part = "");
