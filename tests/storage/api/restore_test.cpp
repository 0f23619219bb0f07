// Getting objects back: the request, and streams of every shape that a server may send.
#include "api_test.h"

namespace {

// The object that the made-up streams are about. kBegin carries its two halves, and kOtherBegin
// differs from it in the first half alone, so a comparison of just the second half would take the
// wrong object.
constexpr UInt64Pair kId = {1, 2};

const std::string kBegin = framed(kBeginObjData, fromHex("00000001 00000002"));
const std::string kOtherBegin = framed(kBeginObjData, fromHex("00000000 00000002"));
// The compression byte, the data type and one record header, 2 + 9 = 11 bytes. With a length of
// all ones the record has no end of its own: tests put content of any size behind it and expect
// everything up to EndObjData.
const std::string kLead = fromHex("00 02 02 ffffffff ffffffff");

std::string ended(char reason = 0) { return framed(kEndObjData, std::string(8, '\0') + reason); }
std::string data(std::string_view notation) { return framed(kData, fromHex(notation)); }

// `content` in records of `lengths`, behind the compression byte and the data type.
std::string inRecords(const std::string& content, std::initializer_list<uint64_t> lengths) {
    std::string stream = fromHex("00 02");
    size_t at = 0;
    for (uint64_t length : lengths) {
        stream += '\2';
        for (int shift = 56; shift >= 0; shift -= 8) stream += static_cast<char>(length >> shift);
        stream += content.substr(at, length);
        at += length;
    }
    return stream;
}

// Cuts the stream wherever `body` bytes are full, even inside a header; only the last verb can be
// shorter. An empty stream gives no verb at all.
std::string inVerbs(Verb type, const std::string& stream, size_t body) {
    std::string verbs;
    for (size_t at = 0; at < stream.size(); at += body) {
        verbs += framed(type, stream.substr(at, body));
    }
    return verbs;
}

class Restore : public Api {
protected:
    // The relay answers the request with the whole stream. It also swallows the library's
    // ConfirmResp, which would otherwise reach a server that has sent no Confirm.
    int begin(const std::string& stream, bool waitForMount = false) {
        relay.answer(kObjRtrv, stream);
        relay.answer(kConfirmResp, "");
        ApiGetList list{VRN_RECORD_VERSION, 1, &kId};
        return vrnBeginGetData(handle, waitForMount, false, &list);
    }

    // The stream that the library makes of `content`, compression byte and all.
    std::string compressedStream(const std::string& content) {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so does not
        // compile in a function that returns a string.
        EXPECT_EQ(client.open(kCompressing), 0);
        EXPECT_EQ(client.store(kName, content, {.estimate = 1 << 20}), 0);
        std::string stream;
        // The four header bytes are dropped and the bodies joined. sent() empties its record, so a
        // second call does not find the first one's verbs.
        for (const std::string& verb : relay.sent({kData})) stream += verb.substr(4);
        return stream;
    }
};

TEST_F(Restore, EveryByteArrivesOnceWhateverTheSizesOfVerbsAndBuffers) {
    const std::string small = prose(240);
    const std::string large = prose(70'000);
    // The sizes sit around the borders. In the first row a body of 10 ends one byte before kLead
    // does, 11 ends with it, and 12 reaches one byte into the content; buffers of 239, 240 and 241
    // bytes do the same around the end of the content. The record lengths add up to it as well: 1
    // + 0 + 70 + 100 + 69 = 240. PartialObjData comes without any lead.
    const struct {
        Verb type;
        std::string stream;
        const std::string& content;
        std::vector<size_t> bodies, buffers;
    } cases[] = {
        {kData, kLead + small, small, {1, 2, 10, 11, 12, 51, 300}, {1, 40, 51, 239, 240, 241}},
        {kData, inRecords(small, {1, 0, 70, 100, 69}), small, {9, 10, 50, 300}, {1, 7, 40, 241}},
        {kPartialObjData, small, small, {1, 40, 240}, {1, 7, 40, 80, 500}},
        {kData, compressedStream(small), small, {1, 2, 3, 9, 300}, {1, 40, 240, 241}},
        {kData, compressedStream(large), large, {1000, 32764}, {999, 32758, 32768, 70'000}},
    };
    for (const auto& one : cases) {
        for (size_t body : one.bodies) {
            for (size_t buffer : one.buffers) {
                SCOPED_TRACE(testing::Message() << &one - cases << ": " << body << ", " << buffer);
                ASSERT_EQ(
                    begin(kBegin + inVerbs(one.type, one.stream, body) + ended() + committed()), 0);
                std::string back;
                EXPECT_EQ(client.readObject(kId, back, buffer), 0);
                EXPECT_TRUE(back == one.content);
                ASSERT_EQ(vrnEndGetData(handle), 0);
            }
        }
    }
}

TEST_F(Restore, StreamsEndWithTheirCodes) {
    const std::string abc = framed(kData, kLead + "abc");
    const std::string end = ended() + committed();
    const std::string confirm = framed(kConfirm);
    // `code` is what readObject() ends with. Reason 5 after an object's data counts as success,
    // but 136 results if the stream ends with it inside the object. Reason 12 is passed on as it
    // is, while 0 and 121, which means finished, become VRN_RC_ABORTED. When a mount is awaited,
    // reason 9 is just a notice: the object may still follow, and VRN_RC_MOUNT_NEEDED comes up if
    // the stream ends without it.
    const struct {
        const char* what;
        std::string stream;
        int code;
        bool waitForMount = false;
        const char* content = "abc";
    } cases[] = {
        {"another object first",
         kOtherBegin + data("02 f1d9") + confirm + ended(7) + kBegin + abc + end, 0},
        {"Confirm and empty verbs", kBegin + data("") + confirm + abc + data("") + end, 0},
        {"Confirm inside the data", kBegin + abc + confirm + data("'def'") + end, 0, false,
         "abcdef"},
        {"records with lengths",
         kBegin + data("00 02 02 00000000 00000001 'a' 02 00000000") + data("00000002 'bc'") + end,
         0},
        {"marked compressed, but plain", kBegin + data("02 02 02 ffffffff ffffffff 'abc'") + end,
         0},
        {"object ends with reason 5", kBegin + abc + ended(5) + committed(), 0},
        {"stream ends with reason 5 inside the object", kBegin + abc + aborted(5), 136},
        {"stream committed inside the object", kBegin + abc + committed(), 136},
        {"stream committed before the data", kBegin + committed(), 136},
        {"compressed stream committed inside the object",
         kBegin + framed(kData, compressedStream(prose(5000)).substr(0, 300)) + committed(), 136},
        {"mount awaited", aborted(9) + kBegin + ended(9) + abc + end, 0, true},
        {"mount not awaited", aborted(9), VRN_RC_MOUNT_NEEDED},
        {"mount never comes", kBegin + ended(9) + committed(), VRN_RC_MOUNT_NEEDED, true},
        {"nor after the stream's notice", kBegin + aborted(9) + committed(), VRN_RC_MOUNT_NEEDED,
         true},
        {"mount for an empty object", kBegin + aborted(9) + end, 0, true, ""},
        {"record cut short", kBegin + data("00 02 02 00000000 00000004 'abc'") + end, 136},
        {"header cut short", kBegin + data("00 02 02 ffff") + end, VRN_RC_PROTOCOL_ERROR},
        {"object aborted", kBegin + abc + ended(12) + committed(), 12},
        {"stream aborted", kBegin + abc + aborted(12), 12},
        {"aborted without reason", kBegin + abc + aborted(0), VRN_RC_ABORTED},
        {"aborted before the object", aborted(0), VRN_RC_ABORTED},
        {"reason that reads as success", kBegin + abc + ended(121) + committed(), VRN_RC_ABORTED},
        {"object missing", kOtherBegin + abc + end, VRN_RC_OUT_OF_ORDER},
        {"unknown header", kBegin + data("00 03 02") + end, VRN_RC_UNKNOWN_DATA_TYPE},
        {"codes too wide", kBegin + data("02 f1d9 91 0204") + end, VRN_RC_CODES_TOO_WIDE},
        {"damaged codes", kBegin + data("02 f1d9 8c 02 fe ff ff ff ff ff ff ff") + end, 114},
        {"object inside an object", kBegin + abc + kBegin + end, VRN_RC_UNEXPECTED},
        {"foreign verb", framed(kFsQryResp) + committed(), VRN_RC_UNEXPECTED},
        {"short BeginObjData", framed(kBeginObjData) + committed(), VRN_RC_PROTOCOL_ERROR},
        {"short EndObjData", kBegin + abc + framed(kEndObjData) + committed(), 136},
        {"short EndTxn", kBegin + abc + framed(kEndTxn), VRN_RC_PROTOCOL_ERROR},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        ASSERT_EQ(begin(one.stream, one.waitForMount), 0);
        std::string back;
        EXPECT_EQ(client.readObject(kId, back, 2), one.code);
        EXPECT_TRUE(one.code != 0 || back == one.content) << back;
        ASSERT_EQ(vrnEndGetData(handle), 0);
    }
    // Three of the streams hold a Confirm, and each draws one answer with a body of 1, also when
    // it comes before the wanted object or between its data.
    EXPECT_EQ(relay.sent({kConfirmResp}), std::vector(3, framed(kConfirmResp, "\1")));
}

TEST_F(Restore, AskingAgainAfterAnEndNeitherWaitsNorReadsOn) {
    std::string room(10, '\0');
    ApiBuffer buffer = bufferOver(room);
    // The same object comes twice: first whole, then with a bad data type, followed by a good verb
    // that must not rescue it.
    ASSERT_EQ(begin(kBegin + framed(kData, kLead + "abc") + ended() +  //
                    kBegin + data("00 03") + framed(kData, kLead) + ended() + committed()),
              0);
    EXPECT_EQ(vrnGetObj(handle, &kId, &buffer), VRN_RC_FINISHED);
    EXPECT_EQ(buffer.used, 3u);
    // The end was already reported along with the three bytes, so asking again gives the same code
    // and no bytes.
    EXPECT_EQ(vrnGetData(handle, &buffer), VRN_RC_FINISHED);
    EXPECT_EQ(buffer.used, 0u);
    ASSERT_EQ(vrnEndGetObj(handle), 0);

    // Without a buffer the call opens the object and reads no data, so the bad header comes to
    // light in vrnGetData.
    ASSERT_EQ(vrnGetObj(handle, &kId, nullptr), VRN_RC_MORE);
    EXPECT_EQ(vrnGetData(handle, &buffer), VRN_RC_UNKNOWN_DATA_TYPE);
    EXPECT_EQ(vrnGetData(handle, &buffer), VRN_RC_UNKNOWN_DATA_TYPE);
    ASSERT_EQ(vrnEndGetObj(handle), 0);

    for (int again = 0; again < 2; ++again) {
        // A stale count shows whether the call resets it. Nothing follows the EndTxn, so a call
        // that tried to read on would wait.
        buffer.used = 5;
        EXPECT_EQ(vrnGetObj(handle, &kId, &buffer), VRN_RC_FINISHED);
        EXPECT_EQ(buffer.used, 0u);
    }
    EXPECT_EQ(vrnEndGetData(handle), 0);
}

TEST_F(Restore, ObjectsCanBeSkippedAndLeftHalfRead) {
    ASSERT_EQ(client.open(kCompressing), 0);
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(client.store(objectName("/dir", "/" + std::to_string(i)), prose(90'000 + i)), 0);
    }
    std::vector<UInt64Pair> ids;
    for (const ApiBackQueryResp& backup : backups()) ids.push_back(backup.id);
    ApiGetList list{2, 4, ids.data()};
    std::string back(100, '\0');
    ApiBuffer buffer = bufferOver(back);

    ASSERT_EQ(vrnBeginGetData(handle, false, false, &list), 0);
    // 100 of 90,000 bytes are read here, object 1 is skipped, 2 is read in full and 3 is left, so
    // both the next read and the end have data to throw away.
    EXPECT_EQ(vrnGetObj(handle, &ids[0], &buffer), VRN_RC_MORE);
    EXPECT_EQ(vrnEndGetObj(handle), 0);
    EXPECT_EQ(client.readObject(ids[2], back), 0);
    EXPECT_TRUE(back == prose(90'002));
    EXPECT_EQ(vrnEndGetData(handle), 0);

    // The stream has been drained, or the next request would have to sign on again.
    relay.sent({});
    EXPECT_EQ(backups().size(), 4u);
    EXPECT_TRUE(relay.sent({kSignOn}).empty());
}

TEST_F(Restore, RangesCountTheApplicationsBytes) {
    std::string content = prose(100'000);
    ASSERT_EQ(client.store(kName, content), 0);
    UInt64Pair id = backups().at(0).id;
    const UInt64Pair ids[] = {id, id, id};
    // An offset and a length, each as a high and a low half. The third range has length 0, which
    // stands for the whole object.
    const ApiRange ranges[] = {{0, {0, 0}, {0, 5}}, {0, {0, 30'000}, {0, 60'000}}, {}};
    ApiGetList list{VRN_GET_LIST_WITH_RANGES, 3, ids, ranges};
    ASSERT_EQ(vrnBeginGetData(handle, false, false, &list), 0);
    for (const std::string& wanted :
         {content.substr(0, 5), content.substr(30'000, 60'000), content}) {
        std::string back;
        EXPECT_EQ(client.readObject(id, back, 10'000), 0);
        EXPECT_TRUE(back == wanted);
    }
    ASSERT_EQ(vrnEndGetData(handle), 0);

    server.restart({.partialRetrieval = false});
    EXPECT_EQ(vrnBeginGetData(handle, false, false, &list), VRN_RC_NO_RANGES);
    EXPECT_TRUE(restored(kName) == content);
}

TEST_F(Restore, ARangeCanBeLeftHalfRead) {
    std::string content = prose(100'000);
    ASSERT_EQ(client.store(kName, content), 0);
    UInt64Pair id = backups().at(0).id;
    const UInt64Pair ids[] = {id, id};
    const ApiRange ranges[] = {{0, {0, 0}, {0, 70'000}}, {0, {0, 10}, {0, 20}}};
    ApiGetList list{VRN_GET_LIST_WITH_RANGES, 2, ids, ranges};
    ASSERT_EQ(vrnBeginGetData(handle, false, false, &list), 0);
    std::string room(100, '\0');
    ApiBuffer buffer = bufferOver(room);
    EXPECT_EQ(vrnGetObj(handle, &id, &buffer), VRN_RC_MORE);
    EXPECT_EQ(vrnEndGetObj(handle), 0);
    std::string back;
    // Both parts carry the same id, so it cannot tell them apart: the 69,900 bytes left of the
    // first range have to be passed over before the second begins.
    EXPECT_EQ(client.readObject(id, back), 0);
    EXPECT_EQ(back, content.substr(10, 20));
    EXPECT_EQ(vrnEndGetData(handle), 0);
}

TEST_F(Restore, LongListsGoOutInSeveralVerbs) {
    // A request has 10 fixed bytes, then 8 for an id or 24 for an id with its range. 4094 ids fill
    // 10 + 4094 * 8 = 32762 bytes, so 8189 need two full verbs and one of 18. 1364 ranges fill
    // 32746, and the 1365th goes into a verb of 34.
    std::vector<UInt64Pair> ids(8189);
    std::vector<ApiRange> ranges(1365);
    ids.back() = ids[1364] = {3, 4};
    // The offset goes out 11 higher, by the length of the lead in the stored stream, and carries
    // into the high half: 0xFFFFFFFF + 11 = 0x1'0000000A. The length stays as given.
    ranges.back() = {0, {0, 0xFFFFFFFF}, {5, 6}};
    const struct {
        ApiGetList list;
        Verb type;
        std::vector<size_t> lengths;
        std::string last;
    } cases[] = {
        {{1, 8189, ids.data()},
         kObjRtrv,
         {32762, 32762, 18},
         "0012 48 a5 0a 02 0000 0008 00000003 00000004"},
        {{3, 1365, ids.data(), ranges.data()},
         kObjRtrvPartial,
         {32746, 34},
         "0022 49 a5 0a 02 0000 0018 00000003 00000004 00000001 0000000a 00000005 00000006"},
    };
    for (const auto& one : cases) {
        // The Confirm makes the library speak after its list, which draws the end of the stream.
        relay.answer(one.type, framed(kConfirm));
        relay.answer(kConfirmResp, committed());
        ASSERT_EQ(vrnBeginGetData(handle, true, true, &one.list), 0);
        ASSERT_EQ(vrnEndGetData(handle), 0);
        std::vector<std::string> verbs = relay.sent({one.type});
        std::vector<size_t> lengths;
        lengths.reserve(verbs.size());
        for (const std::string& verb : verbs) lengths.push_back(verb.size());
        ASSERT_EQ(lengths, one.lengths);
        EXPECT_EQ(toHex(verbs.back()), toHex(fromHex(one.last)));
        ASSERT_EQ(client.open(), 0);
    }
}

TEST_F(Restore, AListOfSeveralVerbsIsAnsweredInFull) {
    ASSERT_EQ(client.store(kName, "data"), 0);
    const std::vector<UInt64Pair> ids(4095, backups().at(0).id);
    ApiGetList list{VRN_RECORD_VERSION, 4095, ids.data()};
    client.port = server.port();
    ASSERT_EQ(client.open(), 0);
    ASSERT_EQ(vrnBeginGetData(handle, false, false, &list), 0);
    int whole = 0;
    // The loop ends with the first code other than 0, so an object lost on the way, or an early
    // end, leaves the count short of 4095.
    for (std::string back; client.readObject(ids[0], back, 10) == 0;) whole += back == "data";
    EXPECT_EQ(whole, 4095);
    EXPECT_EQ(vrnEndGetData(handle), 0);
}

TEST_F(Restore, BadListsAndBuffersAreRefusedWithoutLosingTheObject) {
    EXPECT_EQ(vrnBeginGetData(handle, 0, 0, nullptr), VRN_RC_EMPTY_GET_LIST);
    const std::pair<ApiGetList, int> lists[] = {
        {{4, 1, &kId}, 2065}, {{0, 1, &kId}, 2065}, {{1, 0, &kId}, 2063}, {{1, 1, nullptr}, 2063}};
    for (const auto& [list, code] : lists) EXPECT_EQ(vrnBeginGetData(handle, 0, 0, &list), code);

    char room[10];
    std::pair<ApiBuffer, int> buffers[] = {
        {{2, 10, 0, room}, 2065}, {{1, 0, 0, room}, 2008}, {{1, 10, 0, nullptr}, 2009}};
    ASSERT_EQ(begin(kBegin + framed(kData, kLead + "abc") + ended() + committed()), 0);
    EXPECT_EQ(vrnGetObj(handle, nullptr, nullptr), VRN_RC_BAD_ARGUMENT);
    EXPECT_EQ(vrnGetObj(handle, &kId, &buffers[0].first), VRN_RC_BAD_RECORD_VERSION);
    // A wrong version is refused before the object is opened, but a buffer of size 0 opens it and
    // gets VRN_RC_MORE. Had the line above opened it, this call would be out of order.
    ASSERT_EQ(vrnGetObj(handle, &kId, &buffers[1].first), VRN_RC_MORE);
    EXPECT_EQ(vrnGetData(handle, nullptr), VRN_RC_NO_BUFFER);
    for (auto& [buffer, code] : buffers) EXPECT_EQ(vrnGetData(handle, &buffer), code);
    ApiBuffer good{VRN_RECORD_VERSION, sizeof room, 0, room};
    // None of the refused calls may have used up data: all three bytes are still there.
    EXPECT_EQ(vrnGetData(handle, &good), VRN_RC_FINISHED);
    EXPECT_EQ(std::string(room, good.used), "abc");
}

}  // namespace
