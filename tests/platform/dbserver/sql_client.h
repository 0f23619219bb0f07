// An application that runs statements through the client library, as the back end does.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "vek/server_requests.h"
#include "vek/statements.h"

/// A descriptor area with the buffers of its variables.
class Variables {
public:
    explicit Variables(size_t entries = 40);

    sqlda* area() { return reinterpret_cast<sqlda*>(memory_.data()); }
    /// Adds a variable whose buffer starts out as `bytes`.
    Variables& add(int type, int length, std::string bytes = {}, int16_t indicator = 0);
    /// Gives the described columns buffers.
    void allocate();
    /// The values as text, joined by '|'.
    std::string row();

private:
    void giveBuffers(sqlvar& column, std::string bytes, int16_t indicator);

    std::string memory_;
    std::deque<std::string> buffers_;
    std::deque<sbe16> indicators_;
};

class SqlClient {
public:
    static constexpr uint16_t kQuerySection = 201;

    SqlClient() { usePackage("SQLC2ALR", "TOKEN001"); }

    void usePackage(std::string_view name, std::string_view token);

    /// Each returns the SQLCODE. `texts` are the host variables.
    int call(CallType type, uint16_t section = 0, const char* text = nullptr,
             sqlda* input = nullptr, sqlda* output = nullptr);
    int connect(const std::vector<std::string>& texts = {"demo"});
    int manage(ConnectionCode code, const std::vector<std::string>& texts = {});
    int execute(const std::string& text);
    int fetch(uint16_t section, Variables& row);

    /// Prepares a query, gives its columns buffers and opens it.
    int open(uint16_t section, const std::string& text, Variables& row, sqlda* input = nullptr);

    /// All rows, each followed by ';', and then the SQLCODE unless that is 100.
    std::string query(const std::string& text, sqlda* input = nullptr);

    sqlca ca{};

private:
    int callWithTexts(CallType type, uint16_t code, const std::vector<std::string>& texts);
    int callBound(CallType type, uint16_t section, const std::string& text, sqlda* output);

    sqla_program_id program_{};
    sqla_rtinfo info_{};
};

int connectionState();
