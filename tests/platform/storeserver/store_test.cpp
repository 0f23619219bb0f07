// What the storage server keeps, and how it gives it back.
#include <gtest/gtest.h>

#include "peer.h"
#include "session/file_space_verbs.h"
#include "session/sign_on.h"

namespace {

// An uncompressed stream that is long enough to be written to the store before the commit.
std::string longStream(uint32_t seed) {
    std::string stream(1, '\0');
    for (uint32_t count = 0; count < 320'000; ++count) {
        stream += asText(bytesOf(be64(seed * 0x9E3779B97F4A7C15 + count)));
    }
    return stream;
}

std::string field(const Image& verb, size_t descriptor, size_t fixedSize) {
    return verb.bytes.substr(fixedSize + verb.get16(descriptor), verb.get16(descriptor + 2));
}

// Each backup's name and state: "/dir/a=1 ".
std::string describe(const std::vector<Image>& backups) {
    std::string text;
    for (const Image& verb : backups) {
        text +=
            field(verb, 9, 66) + field(verb, 13, 66) + "=" + std::to_string(verb.get8(46)) + " ";
    }
    return text;
}

struct Store : testing::Test {
    StoreServer server{{.maxObjects = 6}};
    Peer peer{server};
    uint32_t space = peer.addFileSpace("/fs");

    void store(Repository repository, std::string_view path, std::string_view stream,
               std::string_view description = "") {
        cuBeginTxn(peer.session);
        peer.insert(repository, space, path, stream, description);
        EXPECT_EQ(peer.endTransaction(), 0);
    }

    // The objects and the bytes that are in the database, committed or not.
    std::string contents() const {
        return run({"sqlite3", "-cmd", ".timeout 30000", server.directory() + "/store.db",
                    "SELECT (SELECT count(*) FROM object), sum(length(bytes)) FROM chunk"})
            .out;
    }
};

TEST_F(Store, AKillKeepsWhatWasCommittedAndNothingElse) {
    std::string stream = longStream(1);
    store(Repository::backup, "/a", stream);
    std::string committed = contents();
    ASSERT_EQ(committed, "1|2560001\n");

    cuBeginTxn(peer.session);
    peer.insert(Repository::backup, space, "/a", longStream(2));
    ASSERT_EQ(cuConfirm(peer.session), 0);
    ASSERT_NE(contents(), committed);
    server.restart();

    EXPECT_EQ(contents(), committed);
    Peer later(server);
    std::vector<Image> backups = later.backups(space);
    ASSERT_EQ(describe(backups), "/a=1 ");
    EXPECT_TRUE(later.retrieve(Repository::backup, idOf(backups[0])).stream == stream);
}

TEST_F(Store, ATransactionThatDoesNotCommitLeavesNothing) {
    const std::function<void(Peer&)> kEndings[] = {
        [](Peer& one) { EXPECT_EQ(one.endTransaction(Vote::abort), 3); },
        [](Peer& one) {
            cuArchDel(one.session, 1);
            EXPECT_EQ(one.endTransaction(), kNoMatch);
        },
        [this](Peer& one) {
            cuBackIns(one.session, {{space, ObjectType::file, "", "/of-archive-class"}, 14, 204});
            EXPECT_EQ(cuConfirm(one.session), 157);
            EXPECT_EQ(one.endTransaction(), kNotAllowed);
        },
        [this](Peer& one) {
            for (int count = 0; count < 5; ++count) {
                one.insert(Repository::archive, space, "/many", "x");
            }
            EXPECT_EQ(one.endTransaction(), kNotAllowed);
        },
        [](Peer& one) {
            one.send(141, "short");
            EXPECT_NE(cuPing(one.session), 0);
        },
        [](Peer& one) { sessClose(one.session); },
    };
    std::string stream = longStream(1);
    for (const auto& end : kEndings) {
        SCOPED_TRACE(&end - kEndings);
        Peer one(server);
        cuBeginTxn(one.session);
        one.insert(Repository::archive, space, "/small", "x");
        one.insert(Repository::backup, space, "/large", stream);
        ASSERT_EQ(cuConfirm(one.session), 0);
        end(one);
        EXPECT_TRUE(eventually([this] { return contents() == "0|\n"; }));
    }
}

TEST_F(Store, AnOpenTransactionNeitherShowsNorHoldsUpOthers) {
    Peer slow(server);
    std::string first = longStream(1), second = longStream(2);
    cuBeginTxn(slow.session);
    slow.insert(Repository::backup, space, "/slow", first);
    ASSERT_EQ(cuConfirm(slow.session), 0);

    store(Repository::backup, "/quick", second);
    EXPECT_EQ(describe(peer.backups(space)), "/quick=1 ");
    ASSERT_EQ(slow.endTransaction(), 0);
    std::vector<Image> backups = peer.backups(space);
    EXPECT_TRUE(peer.retrieve(Repository::backup, idOf(backups.at(0))).stream == second);
    EXPECT_TRUE(peer.retrieve(Repository::backup, idOf(backups.at(1))).stream == first);
}

TEST_F(Store, BackupsHaveVersionsAndAreFoundByPattern) {
    for (const char* path : {"/top", "/dir/a.c", "/dir/a.c", "/dir/aab.c", "/dir/sub/b.h"}) {
        store(Repository::backup, path, "x");
    }
    cuBeginTxn(peer.session);
    cuBackDel(peer.session, {space, ObjectType::file, "", "/top"}, 101);
    ASSERT_EQ(peer.endTransaction(), 0);

    const struct {
        const char* pattern;
        ObjectState state;
        const char* found;
    } kCases[] = {
        {"*/*", ObjectState::active, "/dir/a.c=1 /dir/aab.c=1 /dir/sub/b.h=1 "},
        {"*/*", ObjectState::inactive, "/top=2 /dir/a.c=2 "},
        {"/dir/a.c", ObjectState::any, "/dir/a.c=2 /dir/a.c=1 "},
        {"/dir/*ab.?", ObjectState::any, "/dir/aab.c=1 "},
        {"/d*/?.h*", ObjectState::any, "/dir/sub/b.h=1 "},
        {"/dir/a.c?", ObjectState::any, ""},
    };
    for (const auto& [pattern, state, found] : kCases) {
        EXPECT_EQ(describe(peer.backups(space, pattern, state)), found) << pattern;
    }

    cuBeginTxn(peer.session);
    cuBackActiveQry(peer.session, space, ObjectType::file);
    std::vector<Image> active = peer.responses();
    ASSERT_EQ(active.size(), 3U);
    EXPECT_EQ(field(active[2], 4, 36) + field(active[2], 8, 36) + field(active[2], 32, 36),
              "/dir/sub/b.hinfo");
}

TEST_F(Store, ArchivesAreFoundByDescriptionAndDeletesTakeTheirData) {
    store(Repository::archive, "/a", "one", "May report");
    store(Repository::archive, "/a", "three", "June report");
    store(Repository::backup, "/a", "backup");
    std::vector<Image> june = peer.archives(space, "J*");
    ASSERT_EQ(june.size(), 1U);
    EXPECT_EQ(field(june[0], 60, 69) + field(june[0], 65, 69), "June reportinfo");
    EXPECT_EQ(peer.retrieve(Repository::backup, idOf(june[0])).reason, kNoMatch);

    cuBeginTxn(peer.session);
    cuArchDel(peer.session, idOf(june[0]));
    EXPECT_EQ(peer.endTransaction(), 0);
    EXPECT_EQ(contents(), "2|9\n");
    EXPECT_EQ(cuFSDel(peer.session, space, Repository::backup), 0);
    EXPECT_EQ(contents(), "1|3\n");
    EXPECT_EQ(cuFSDel(peer.session, space, Repository::all), 0);
    EXPECT_EQ(contents(), "0|\n");
    EXPECT_NE(peer.addFileSpace("/fs"), space);
}

TEST_F(Store, PartsComeFromAnywhereInAPlainStreamOnly) {
    std::string stream = longStream(1);
    store(Repository::backup, "/a-plain", stream);
    store(Repository::backup, "/b-compressed", "\2codes");
    std::vector<Image> backups = peer.backups(space);
    auto part = [&](size_t object, uint64_t offset, uint64_t length) {
        std::string entry =
            eightBytes(idOf(backups.at(object))) + eightBytes(offset) + eightBytes(length);
        return peer.retrieve(kPartsOfObjects, Repository::backup, {entry}).at(0);
    };
    const std::pair<uint64_t, uint64_t> kRanges[] = {
        {11, 1}, {1'000'000, 1'300'000}, {2'500'000, 0}, {2'559'999, UINT64_MAX}, {0, 0}};
    for (auto [offset, length] : kRanges) {
        size_t count = length == 0 || length > stream.size() ? stream.size() : length;
        EXPECT_TRUE(part(0, offset, length).stream == stream.substr(offset, count)) << offset;
    }
    EXPECT_EQ(part(0, UINT64_MAX, 5).stream, "");
    EXPECT_EQ(part(1, 2, 1).reason, kNotAllowed);
}

TEST_F(Store, AListMayTakeSeveralVerbsAndEndWithAFullOne) {
    store(Repository::backup, "/a", std::string(100, 'a'));
    std::string id = eightBytes(idOf(peer.backups(space).at(0)));
    std::string full;
    for (int count = 0; count < 4094; ++count) full += id;

    EXPECT_EQ(peer.retrieve(kWholeObjects, Repository::backup, {full}).size(), 4094U);
    std::vector<Retrieved> objects =
        peer.retrieve(kWholeObjects, Repository::backup, {full, full, id});
    ASSERT_EQ(objects.size(), 8189U);
    EXPECT_EQ(objects.back().stream, std::string(100, 'a'));
    EXPECT_EQ(cuPing(peer.session), 0);
}

}  // namespace
