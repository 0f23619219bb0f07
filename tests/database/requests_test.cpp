// Requests that the statement run time does not make, sent by this program, which plays the client
// library, through the remote request and CPI-C drivers to vekserv: variables described without
// their values, columns known by name, and compound statements with their results; and a request
// changed on its way, as a client of its own could send it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "cpic/cpic.h"
#include "support/database_server.h"
#include "support/hex.h"
#include "vek/server_requests.h"

namespace {

/// Changes the next piece of a request on its way to the server, as another client could send it.
std::function<void(std::string&)> tamper;

}  // namespace

void CMSEND(const ConversationId* id, const void* data, const CM_INT32* length,
            CM_INT32* requestToSend, CM_INT32* rc) {
    static auto* real = reinterpret_cast<decltype(CMSEND)*>(
        dlsym(dlopen("libcpic.so", RTLD_NOW | RTLD_NOLOAD), "CMSEND"));
    std::string bytes(static_cast<const char*>(data), *length);
    if (tamper) std::exchange(tamper, {})(bytes);
    CM_INT32 sent = bytes.size();
    real(id, bytes.data(), &sent, requestToSend, rc);
}

namespace {

using namespace statementRequest;

constexpr uint16_t kStartRequest = 3;
constexpr uint16_t kTerminateRequest = 1;
constexpr uint16_t kInsert = 1;
constexpr uint16_t kQuery = 2;
constexpr uint16_t kAnyRow = 3;
constexpr uint16_t kUnprepared = 9;
constexpr int16_t kBlob = 404;

/// A connection as the client library keeps it.
struct Application : sqlj_acb {
    sqleacb ownEnvironment{};
    sqlenecb node{};
};

/// A descriptor area whose variables have buffers of their own.
class Variables {
public:
    explicit Variables(int16_t entries) : memory_(sqldaSize(entries), '\0') {
        padText(area()->sqldaid, "SQLDA");
        area()->sqln = entries;
    }

    sqlda* area() { return reinterpret_cast<sqlda*>(memory_.data()); }

    Variables& add(int16_t type, int16_t length, std::string value = {}) {
        sqlvar& column = area()->sqlvar[area()->sqld];
        area()->sqld += 1;
        column.sqltype = type;
        column.sqllen = length;
        value.resize(length + sizeof(be16));
        column.sqldata = reinterpret_cast<uint8_t*>(buffers_.emplace_back(value).data());
        column.sqlind = nullptr;
        return *this;
    }
    Variables& addInteger(int32_t value) { return add(496, 4, Image().put32(0, value).bytes); }
    Variables& addText(std::string_view value) {
        return add(448, 10, Image().put16(0, value.size()).put(2, value).bytes);
    }

    std::string text(int index) {
        ByteReader data({area()->sqlvar[index].sqldata, 12});
        return std::string(asText(data.take(data.read<be16>())));
    }

private:
    std::string memory_;
    std::deque<std::string> buffers_;
};

struct Part {
    uint16_t section;
    sqlda* input = nullptr;
    sqlda* output = nullptr;
};

class Requests : public testing::Test {
protected:
    static constexpr size_t kResultRoom = 11;

    void SetUp() override {
        static void* library = dlopen(buildPath("lib/libvjra.so").c_str(), RTLD_NOW);
        ASSERT_NE(library, nullptr) << dlerror();
        driver_ = reinterpret_cast<decltype(sqlc_ar0)*>(dlsym(library, "sqlc_ar0"));
        app_.environment = &app_.ownEnvironment;
        app_.ownEnvironment.codePage = 819;
        app_.ownEnvironment.clientWord = 819;
        sqlenecb& node = app_.node;
        node.protocol = NodeProtocol::appc;
        copyText(node.nodeName, kGlobalNodeName);
        copyText(node.symbolicDestination, kGlobalDestination);
        copyText(node.networkId, "LOCAL");
        copyText(node.partnerLu, "VEKSERV");
        copyText(node.modeName, "VEKMODE");
        copyText(node.tpName, "VEKSERVER");

        ca_ = makeSqlca();
        StartupArea startup{};
        sqljra start = makeRequest(requestClass::kConnection, kStartRequest, &ca_);
        setArea(start, area::kUserId, DatabaseServer::kUser);
        setArea(start, area::kPassword, DatabaseServer::kPassword);
        setArea(start, area::kStartup, {reinterpret_cast<char*>(&startup), sizeof startup});
        ASSERT_EQ(driver_(&app_, &start), 0) << ca_.sqlcode;
        ASSERT_EQ(run(kBind, 0, "CS"), 0);
        ASSERT_EQ(run(kExecute, 0, "CREATE TABLE t (n INTEGER, label VARCHAR(10))"), 0);
        ASSERT_EQ(run(kPrepare, kInsert, "INSERT INTO t VALUES (?, ?)"), 0);
        ASSERT_EQ(run(kPrepare, kQuery, "SELECT label FROM t WHERE n = ?"), 0);
    }

    void TearDown() override {
        tamper = {};
        ca_ = makeSqlca();
        sqljra terminate = makeRequest(requestClass::kConnection, kTerminateRequest, &ca_);
        EXPECT_EQ(driver_(&app_, &terminate), retflag::kEnded);
        EXPECT_EQ(ca_.sqlcode, 0);
        sqlcacb* connection = app_.environment->connection;
        sqlofpol(connection->pool);
        sqlofmblk(nullptr, connection);
    }

    static void setArea(sqljra& request, size_t index, std::string_view bytes) {
        request.areas[index] = {bytes.size(), areaKind::kBytes, const_cast<char*>(bytes.data())};
    }

    /// A request about a section of the package, which `prepare` may complete.
    int32_t run(uint16_t type, uint16_t section, std::string_view text = {},
                const std::function<void(sqljra&)>& prepare = {}) {
        ca_ = makeSqlca();
        section_ = section;
        sqljra request = makeRequest(requestClass::kStatement, type, &ca_);
        // The mode byte at the options' end is the driver's to add.
        request.areas[area::kOptions] = {offsetof(RequestOptions, mode), areaKind::kBytes,
                                         &options_};
        setArea(request, area::kText, text);
        setArea(request, area::kCreator, "NULLID  ");
        setArea(request, area::kSection, asText(bytesOf(section_)));
        setArea(request, area::kPackage, "SQLC2ALR");
        setArea(request, area::kToken, "TOKEN001");
        if (prepare) prepare(request);
        EXPECT_EQ(driver_(&app_, &request) & retflag::kEnded, 0);
        return ca_.sqlcode;
    }

    int32_t describeInputs(uint16_t section, Variables& inputs) {
        return run(kInputWithoutData, section, {}, [&](sqljra& request) {
            request.areas[area::kInput] = {16U + 44 * inputs.area()->sqln, 5, inputs.area()};
        });
    }

    int32_t nameColumns(std::string_view table, std::vector<const char*> names) {
        return run(kInputNames, 0, table, [&](sqljra& request) {
            request.areas[area::kColumnNames] = {names.size(), areaKind::kBytes, names.data()};
        });
    }

    int32_t compound(std::initializer_list<Part> parts, uint16_t type = kCompound) {
        compound_ = {.count = static_cast<uint32_t>(parts.size())};
        size_t i = 0;
        for (const Part& part : parts) {
            compound_.statements[i++] = {part.section, part.input, part.output};
        }
        return run(type, 0, {}, [&](sqljra& request) {
            request.areas[area::kCompound] = {kCompoundImageSize, areaKind::kBytes, &compound_};
        });
    }

    /// Each result's SQLCODE, section and changed rows, and then the word that comes with them.
    /// The record is that of the last compound request, as the client library keeps it.
    std::string results() {
        results_.assign(kResultRoom * kCompoundResultSize, 0xEE);
        compound_.resultCount = 0;  // the reply's count replaces it
        compound_.results = results_.data();
        EXPECT_EQ(run(kCompoundResults, 0, {},
                      [&](sqljra& request) {
                          request.areas[area::kCompound] = {kCompoundImageSize, areaKind::kBytes,
                                                            &compound_};
                      }),
                  0);
        std::string shown;
        for (size_t i = 0; i < compound_.resultCount; ++i) {
            Image record(
                std::string(asText(results_).substr(i * kCompoundResultSize, kCompoundResultSize)));
            shown += std::to_string(int32_t(record.get32(12))) + "|" +
                     std::to_string(record.get32(136)) + "|" + std::to_string(record.get32(140)) +
                     " ";
        }
        return shown + std::to_string(compound_.resultWord);
    }

    std::string token() const { return std::string(sqlcaToken(ca_, 0)); }

    DatabaseServer server_;
    decltype(sqlc_ar0)* driver_ = nullptr;
    Application app_{};
    sqlca ca_{};
    RequestOptions options_{};
    be16 section_ = 0;
    sqlcmpnd compound_{};
    std::vector<uint8_t> results_;
};

TEST_F(Requests, VariablesCanBeDescribedToAPreparedStatementBeforeTheirValues) {
    Variables both(2), one(1), blob(2);
    both.addInteger(0).addText("");
    one.addInteger(0);
    blob.addInteger(0).add(kBlob, 10);
    EXPECT_EQ(describeInputs(kInsert, both), 0);
    EXPECT_EQ(describeInputs(kInsert, one), -9101);
    EXPECT_EQ(token(), "it needs one value for each of its parameters");
    EXPECT_EQ(describeInputs(kInsert, blob), -9101);
    EXPECT_EQ(token(), "value 2 is unusable");
    EXPECT_EQ(describeInputs(kUnprepared, both), -9101);
    EXPECT_EQ(token(), "it has not been prepared");

    // Nothing was run: the table is still empty.
    Variables key(1), label(1);
    key.addInteger(1);
    label.addText("untouched");
    EXPECT_EQ(compound({{kQuery, key.area(), label.area()}}), 100);
    EXPECT_EQ(label.text(0), "untouched");
}

TEST_F(Requests, ColumnsAreFoundByTheirNames) {
    EXPECT_EQ(nameColumns("t", {"N", "label"}), 0);
    EXPECT_EQ(nameColumns("TESTER.T", {"LABEL"}), 0);
    EXPECT_EQ(nameColumns("t", {"N", "NOPE"}), -9101);
    EXPECT_EQ(token(), "no such column: NOPE");
    EXPECT_EQ(nameColumns("nothing", {"N"}), -9101);
    EXPECT_EQ(token(), "no such table: nothing");
    EXPECT_EQ(nameColumns("t", {"N\" FROM t; DROP TABLE t; --"}), -9101);
    EXPECT_EQ(nameColumns("t", {"N"}), 0);

    // A name is one name, whatever its characters: quotes in it are its own.
    EXPECT_EQ(nameColumns("t", {"n, label"}), -9101);
    EXPECT_EQ(token(), "no such column: n, label");
    ASSERT_EQ(run(kExecute, 0, "CREATE TABLE \"say \"\"hi\"\"\" (\"a\"\"b\" INTEGER)"), 0);
    EXPECT_EQ(nameColumns("\"say \"\"hi\"\"\"", {"a\"b"}), 0) << token();
    EXPECT_EQ(nameColumns("t; DROP TABLE t", {"N"}), -9101);
    EXPECT_EQ(token(), "the text is not the name of a table");
}

TEST_F(Requests, ACompoundStatementRunsItsStatementsInTurnUntilOneFails) {
    EXPECT_EQ(results(), "0");
    Variables first(2), second(2), key(1), label(1);
    first.addInteger(1).addText("one");
    second.addInteger(2).addText("two");
    key.addInteger(2);
    label.addText("");
    EXPECT_EQ(compound({{kInsert, first.area()},
                        {kInsert, second.area()},
                        {kQuery, key.area(), label.area()}}),
              0);
    EXPECT_EQ(ca_.sqlerrd[2], 2);
    EXPECT_EQ(label.text(0), "two");
    EXPECT_EQ(results(), "0|1|1 0|1|1 0|2|0 0");

    Variables third(2), fourth(2);
    third.addInteger(3).addText("three");
    fourth.addInteger(4).addText("four");
    EXPECT_EQ(compound({{kInsert, third.area()}, {kUnprepared}, {kInsert, fourth.area()}}), -9101);
    EXPECT_EQ(token(), "it has not been prepared");
    EXPECT_EQ(results(), "0|1|1 -9101|9|0 2");

    // The statements before the one that failed have run, and those after it have not.
    for (auto [number, expected] : {std::pair{3, "three"}, {4, ""}}) {
        Variables wanted(1), found(1);
        wanted.addInteger(number);
        found.addText("");
        EXPECT_EQ(compound({{kQuery, wanted.area(), found.area()}}), *expected ? 0 : 100);
        EXPECT_EQ(found.text(0), expected);
    }
    EXPECT_EQ(results(), "100|2|0 0");

    // Of two warnings the first is the request's: a query that finds nothing, one that cuts a text.
    Variables missing(1), present(1), nothing(1), cut(1);
    missing.addInteger(4);
    present.addInteger(3);
    nothing.addText("");
    cut.add(448, 2);
    EXPECT_EQ(
        compound({{kQuery, missing.area(), nothing.area()}, {kQuery, present.area(), cut.area()}}),
        100);
    EXPECT_EQ(cut.text(0), "th");
    EXPECT_EQ(results(), "100|2|0 9101|2|0 0");

    EXPECT_EQ(compound({{kInsert, fourth.area()}}, kCompoundSecondForm), -9102);
    EXPECT_EQ(compound({{kQuery, key.area()}}), -9101);
    EXPECT_EQ(token(), "a query needs an output area");
    EXPECT_EQ(run(kCommit, 0), 0);
}

TEST_F(Requests, AStatementRunsWithNoValueThatWasOnlyDescribed) {
    // A client of its own can send the variables of a description with a request that runs.
    tamper = [](std::string& bytes) {
        size_t request = bytes.find("SQLJRA  ");
        ASSERT_NE(request, std::string::npos);
        bytes.replace(request + offsetof(sqljra, type), sizeof(be16),
                      asText(bytesOf(be16(kExecute))));
    };
    Variables described(1);
    described.addInteger(0);
    EXPECT_EQ(run(kInputWithoutData, 0, "INSERT INTO t VALUES (?, 'made up')",
                  [&](sqljra& request) {
                      request.areas[area::kInput] = {16U + 44 * described.area()->sqln, 5,
                                                     described.area()};
                  }),
              sqlcode::kBadDescriptor);
    EXPECT_FALSE(tamper);

    Variables label(1);
    label.addText("");
    ASSERT_EQ(run(kPrepare, kAnyRow, "SELECT label FROM t"), 0);
    EXPECT_EQ(compound({{kAnyRow, nullptr, label.area()}}), 100) << label.text(0);
}

TEST_F(Requests, AValueShorterThanItsTypeIsNotTakenForAnother) {
    // The send length of the request's one value follows the fixed part and the five lengths, and
    // the value ends the request: both are cut down on the way, as a client of its own could.
    constexpr size_t kSendLength = kRequestImageSize + 5 * sizeof(be32);
    const struct {
        const char* statement;
        int16_t type, length;
        std::string value;
        uint32_t sentLength;
    } cases[] = {
        {"INSERT INTO t VALUES (?, 'no bytes')", 496, 4, fromHex("0000004d"), 0},
        {"INSERT INTO t VALUES (?, 'half')", 496, 4, fromHex("0000004d"), 2},
        {"INSERT INTO t VALUES (?, 'fewer digits')", 484, 0x0500, fromHex("12345c"), 2},
        {"INSERT INTO t VALUES (1, ?)", 448, 10, fromHex("0003 'abc'"), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        tamper = [&](std::string& bytes) {
            size_t request = bytes.find("SQLJRA  ");
            ASSERT_NE(request, std::string::npos);
            size_t cut = Image(bytes).get32(request + kSendLength) - c.sentLength;
            bytes.replace(request + kSendLength, sizeof(be32), asText(bytesOf(be32(c.sentLength))));
            bytes.resize(bytes.size() - cut);
            bytes.replace(0, sizeof(be16), asText(bytesOf(be16(bytes.size()))));
        };
        Variables value(1);
        value.add(c.type, c.length, c.value);
        EXPECT_EQ(
            run(kExecute, 0, c.statement,
                [&](sqljra& request) {
                    request.areas[area::kInput] = {16U + 44 * value.area()->sqln, 5, value.area()};
                }),
            -9101);
        EXPECT_EQ(token(), "value 1 is unusable");
        EXPECT_FALSE(tamper);
    }
    Variables label(1);
    label.addText("");
    ASSERT_EQ(run(kPrepare, kAnyRow, "SELECT label FROM t"), 0);
    EXPECT_EQ(compound({{kAnyRow, nullptr, label.area()}}), 100) << label.text(0);
}

}  // namespace

/// The node of the database, which the client library would find in the directory.
sqlcp_retflags sqlerqsu(sqlj_acb* application, sqljra* request, const sqlenecb** node, int) {
    static const char kDatabase[] = "DEMO";
    request->areas[area::kDatabase] = {sizeof kDatabase - 1, areaKind::kBytes,
                                       const_cast<char*>(kDatabase)};
    *node = &static_cast<Application*>(application)->node;
    return 0;
}
