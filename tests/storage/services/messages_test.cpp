// The message repository: its compiler, its reader and the texts that come out.
#include <map>

#include "common/text.h"
#include "messages/services.h"
#include "output_fixture.h"
#include "services/local_format.h"
#include "support/failing_allocation.h"
#include "support/hex.h"

namespace {

std::string segment(uint16_t flags, const std::string& text) {
    return Image().put16(0, flags | text.size()).bytes + text;
}

struct Messages : OutputFixture {
    char text[kMessageBufferSize];

    // A repository laid out by hand, with the formats 3, 2 and 5 and an index of 1,280 messages.
    static Image repository(const std::map<unsigned, std::string>& messages = {}) {
        Image image = Image(41 * 64).put(0, "MSGC").put(20, fromHex("03 02 05"));
        for (const auto& [number, segments] : messages) {
            size_t record = (image.bytes.size() + 63) / 64;
            image.put16(62 + 2 * number, record + 1).put(record * 64, segments);
        }
        return image;
    }

    int open(const Image& image) {
        repositoryPath = directory.write("repository", image.bytes);
        // The samples of the formats are not in it, and their reports would crowd the log.
        int result = openRepository();
        if (result == 0) unlink(logPath.c_str());
        return result;
    }
};

TEST_F(Messages, AFailedOpenIsReportedAndTriedAfresh) {
    repositoryPath = directory.path("missing");
    EXPECT_EQ(openRepository(), 610);
    EXPECT_TRUE(contains(
        log(), "QMT0101E NLInit: Unable to open message repository '" + repositoryPath + "'.\n"));
    EXPECT_STREQ(nlmessage(msg::kTraceNoClasses), "?????");
    const struct {
        Image image;
        int result;
        const char* report;
    } kCases[] = {
        {Image("MSGC"), 611, "QMT0103E"},
        {repository().put(3, "X"), 612, "QMT0113E"},
        {repository().put8(20, 6), 613, "QMT0117E"},
        {repository().put8(21, 0), 614, "QMT0111E"},
        {repository().put8(22, 7), 615, "QMT0112E"},
    };
    for (const auto& [image, result, report] : kCases) {
        EXPECT_EQ(open(image), result);
        EXPECT_TRUE(contains(log(), report)) << report;
    }
    EXPECT_EQ(open(repository()), 0);
    unlink(repositoryPath.c_str());
    EXPECT_EQ(openRepository(), 0);
}

TEST_F(Messages, TheRepositoryGivesTheFormatsThatNoOptionChose) {
    time_flag = selectTimeFormat(4);
    ASSERT_EQ(open(repository()), 0);
    EXPECT_EQ(options.dateFormat * 100 + options.timeFormat * 10 + options.numberFormat, 345U);
    EXPECT_EQ(std::string(&nls.dateSeparator, 5), "-:.,,");
    poSetDefaults();
    EXPECT_EQ(options.dateFormat * 100 + options.timeFormat * 10 + options.numberFormat, 325U);
}

TEST_F(Messages, SeverityDecidesOnIdentifierAndLog) {
    std::string withResponse = fromHex("c403 'YN' 01 'in'");
    ASSERT_EQ(open(repository({
                  {1, segment(0x2000, "\1plain %d")},
                  {32, segment(0x4000, "\1notice %d")},
                  {33, withResponse + segment(0x5000, " two %d")},
                  {1234, segment(0x6000, "\1" + std::string(290, 'x') + "%d\n")},
              })),
              0);
    const std::pair<uint16_t, std::string> kCases[] = {
        {1, "plain 7"},
        {32, "QMT0032I notice 7"},
        {33, "QMT0033I in two 7"},
        {1234, "QMT1234E " + std::string(290, 'x') + "7\n"}};
    for (const auto& [number, expected] : kCases) {
        EXPECT_EQ(nlsprintf(text, Message<int>{number}, 7),
                  static_cast<int>(expected.size()) - (number == 1 ? 0 : 9));
        EXPECT_EQ(text, expected);
        EXPECT_EQ(contains(log(), expected), number >= 33) << number;
    }
}

TEST_F(Messages, InsertsAreFormattedAsPrintfWouldAndMayBeReordered) {
    ASSERT_EQ(open(repository({
                  {1, segment(0, "\1%-5s|%.2s|%*d|%#06x|%hd|%u|%lld|%c|%7.2lf|100%%")},
                  {2, segment(0, fromHex("00 03 020001  01 00 '%*d' 00  00 03 '%.1f' 00  00 02 "
                                         "'%s' 00 '<' 00 '|' 00 '%|' 00 '>' 00"))},
                  {3, segment(0, "\1%s%2000000000d")},
              })),
              0);
    Message<Text, Text, int, int, unsigned, int, unsigned, long long, int, double> all{1};
    EXPECT_STREQ(nlmessage(all, std::string_view("abc").substr(0, 2), "xyz", -4, -1, 255, 65535, -1,
                           -(1LL << 40), '/', 2.5),
                 "ab   |xy|-1  |0x00ff|-1|4294967295|-1099511627776|/|   2.50|100%");
    EXPECT_STREQ(nlmessage(Message<Text, int, int, double>{2}, "first", 3, 7, 0.5),
                 "<  7|0.5%|first>");
    EXPECT_EQ(nlprintf(Message<Text, int>{3}, std::string(1000, 'x').c_str(), 1), 1023);
}

TEST_F(Messages, ADamagedMessageCannotBeFetched) {
    std::string half(511, 'x');
    const std::string kDamaged[] = {
        segment(0, "\1%s%n"),
        segment(0, "\1%s%s"),
        segment(0, "\1%d"),
        segment(0, "\1%s%d%d"),
        segment(0, "\1%2$d"),
        segment(0, "\1%s%"),
        segment(0, "\1%*s"),
        segment(0, fromHex("00 09 000102030405060708")),
        segment(0, fromHex("00 02 0000  0002 '%s' 00  0000 '%d' 00  00 00 00")),
        segment(0, fromHex("00 01 00  0302 '%s' 00  00 00")),
        segment(0, fromHex("00 01 00  0003 '%s' 00  00 00")),
        segment(0, fromHex("00 01 00  0100 '%s%d' 00  00 00")),
        segment(0, fromHex("00 01 00  0002 '%s'")),
        segment(0x8000, half) + segment(0x8000, half) + segment(0, "xx"),
        segment(0xE000, half) + segment(0x6000, half),
        fromHex("0020 'the file ends here'"),
    };
    std::map<unsigned, std::string> messages;
    for (const std::string& segments : kDamaged) messages[messages.size() + 1] = segments;
    ASSERT_EQ(open(repository(messages)), 0);
    for (uint16_t number = 0, absent = messages.size() + 1; number <= absent; ++number) {
        EXPECT_STREQ(nlmessage(Message<Text, int>{number}, "text", 1), "?????") << number;
    }
    EXPECT_EQ(nlprintf(Message<>{60000}), 0);
    copyText(text, "old bytes");
    EXPECT_EQ(nlsprintf(text, Message<>{1}), 0);
    EXPECT_STREQ(text, "");
    for (const char* report : {"QMT0105E", "QMT0106E", "QMT0108E"}) {
        EXPECT_TRUE(contains(log(), report)) << report;
    }
}

TEST_F(Messages, TheCacheKeepsTheTenUsedLast) {
    std::map<unsigned, std::string> before, after;
    for (unsigned number = 1; number <= 11; ++number) {
        before[number] = segment(0, "\1old");
        after[number] = segment(0, "\1new");
    }
    ASSERT_EQ(open(repository(before)), 0);
    for (uint16_t number : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 11}) nlprintf(Message<>{number});
    directory.write("repository", repository(after).bytes);
    for (uint16_t number : {1, 3, 11, 2}) {
        EXPECT_STREQ(nlmessage(Message<>{number}), number == 2 ? "new" : "old");
    }
    ASSERT_EQ(openRepository(), 0);
    EXPECT_STREQ(nlmessage(Message<>{1}), "new");

    FailingAllocation entry(1);
    EXPECT_EQ(nlprintf(Message<>{3}), 0);
    EXPECT_TRUE(contains(log(), "QMT0109E"));
}

TEST_F(Messages, TheTextOfAReturnCodeLosesItsPlaceholders) {
    const std::pair<std::string, const char*> kCases[] = {
        {segment(0x6000, "\1File '%s' is busy, code %d.\n"), "QMT0001E File is busy, code."},
        {segment(0x4000, "\1Node '@001' of @002 ends in '%"), "QMT0002I Node of ends in "},
        {segment(0x0000, "\1No identifier"), "QMT0000XNo identifier"},
        {segment(0x6000, fromHex("00 01 00 0002 '%s' 00 'File ' 27 00 27 ' is busy.' 00")),
         "QMT0004E File is busy."},
        {segment(0x6000, fromHex("00 ff")), "QMT0000X ?????"},
        {segment(0x0000, "\1\nQMT9999E Its own"), "QMT9999E Its own"},
        {segment(0x0000, "QMT9999E From the first byte"), "QMT9999E From the first byte"},
    };
    std::map<unsigned, std::string> messages;
    for (const auto& [segments, expected] : kCases) messages[messages.size() + 1] = segments;
    ASSERT_EQ(open(repository(messages)), 0);
    for (const auto& [number, segments] : messages) {
        nlapimsg(number, text);
        EXPECT_STREQ(text, kCases[number - 1].second);
    }
    EXPECT_EQ(log(), "");
}

TEST_F(Messages, TheCompilerTypesItsConstantsAndRefusesFaultySources) {
    auto compile = [this](const std::string& source) {
        return run(builtProgram("../messages/varn/varn_message_compiler",
                                {"compiled", ".", directory.write("area.msg", source)}));
    };
    for (const char* faulty :
         {"1 E kA \"%n\"", "1 E - \"%\"", "10000 E kA \"x\"", "1 Q kA \"x\"", "1 E kA \"\\q\"",
          "1 E kA x", "1 E kA \"x\"\n1 E kB \"y\"", "1 E kA \"x\"\n2 E kA \"y\""}) {
        EXPECT_TRUE(contains(compile(faulty).err, "area.msg:")) << faulty;
    }
    std::string filler(600, 'x');
    ASSERT_EQ(compile("# comment\n77 W kA \"\\\"%s\\\" %*lu\"\n  \"" + filler + "\\n\"\n").status,
              0);
    EXPECT_TRUE(contains(readFile("area.h"), "Message<Text, int, unsigned long> kA{77};"));
    repositoryPath = "compiled";
    ASSERT_EQ(openRepository(), 0);
    EXPECT_EQ(nlmessage(Message<Text, int, unsigned long>{77}, "a", 2, 3),
              "QMT0077W \"a\"  3" + filler + "\n");
}

}  // namespace
