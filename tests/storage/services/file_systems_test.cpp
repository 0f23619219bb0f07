// Path attributes, mount records and the lists of file systems.
#include "services/files/file_systems.h"

#include <sys/stat.h>
#include <unistd.h>

#include "options_fixture.h"
#include "services/files/attributes.h"
#include "services/files/mount_records.h"

namespace {

using FileSystems = Installation;

uint16_t typeOf(const std::string& path, bool follow = false) {
    Attrib attrib;
    EXPECT_EQ(fioGetAttrib(path.c_str(), attrib, follow), 0) << path;
    return attrib.type;
}

Names list(unsigned mask) {
    char** found = GetFSList(mask);
    Names names;
    for (char** name = found; name && *name; ++name) names.push_back(*name);
    EXPECT_EQ(found == nullptr, names.empty());
    FreeFSList(found);
    return names;
}

TEST_F(FileSystems, TheTypeWordTellsKindAndClass) {
    std::string file = home.write("file", "x"), twin = home.write("twin", "");
    ASSERT_EQ(link(twin.c_str(), home.path("twin2").c_str()), 0);
    ASSERT_EQ(symlink("file", home.path("link").c_str()), 0);
    ASSERT_EQ(mkfifo(home.path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(home.path("dir").c_str(), 0700), 0);

    EXPECT_EQ(typeOf(file), 0x249);
    EXPECT_EQ(typeOf(twin), 0x349);
    EXPECT_EQ(typeOf(home.path("link")), 0x251);
    EXPECT_EQ(typeOf(home.path("link"), true), 0x249);
    EXPECT_EQ(typeOf(home.path("fifo")), 0x8D);
    EXPECT_EQ(typeOf(home.path("dir")), 0x24A);
    EXPECT_EQ(typeOf(home.path()), 0x25A);
    AddDomainEntry(home.path("dir"), options.virtualMountList);
    EXPECT_EQ(typeOf(home.path("dir")), 0x25A);

    // A device that is not known makes it read the table again.
    EXPECT_EQ(typeOf("/proc"), 134);
    std::string table;
    for (int i = 0; i < 150; ++i) table += "a " + home.path() + " ufs rw\n";
    mount(table + "a /missing ufs rw\nhost:/x /proc nfs rw\n");
    EXPECT_EQ(typeOf("/proc"), 0x262);
}

TEST_F(FileSystems, AttributesComeFromTheFile) {
    std::string path = home.write("holes", "x");
    Attrib attrib;
    ASSERT_EQ(fioGetAttrib(path.c_str(), attrib, false), 0);
    EXPECT_FALSE(attrib.sparse);

    ASSERT_EQ(truncate(path.c_str(), 10'000'000), 0);
    ASSERT_EQ(chmod(path.c_str(), 04640), 0);
    ASSERT_EQ(fioGetAttrib(path.c_str(), attrib, false), 0);
    EXPECT_TRUE(attrib.sparse);
    EXPECT_EQ(attrib.size, 10'000'000u);
    EXPECT_EQ(attrib.dep.mode, 0104640u);
    EXPECT_EQ(attrib.dep.userId, getuid());
    EXPECT_EQ(attrib.platformCode, 12);
}

TEST_F(FileSystems, FailuresHaveTheirCodes) {
    Attrib attrib;
    {
        ScopedEnv noTable("VARN_MOUNT_TABLE", home.path("missing"));
        EXPECT_EQ(fioGetAttrib("/", attrib, true), 179);
        EXPECT_EQ(list(7), Names{});
    }
    EXPECT_EQ(fioGetAttrib(home.path("missing").c_str(), attrib, true), 104);
    EXPECT_EQ(fioGetAttrib(home.path("vrn.opt/below").c_str(), attrib, true), 106);
    EXPECT_EQ(attrib.type, 134);
    EXPECT_EQ(TransErrno(ENOSPC, "write"), 111);
    EXPECT_EQ(log(), "");
    EXPECT_EQ(TransErrno(EBADF, "read"), 131);
    EXPECT_EQ(TransErrno(5000, "read"), 131);
    EXPECT_TRUE(contains(log(), "Unexpected error from read") &&
                contains(log(), "Larger than errno"));
}

TEST_F(FileSystems, MountRecordsSayHowMuchRoomTheyNeed) {
    mount(
        "far:/export /net nfs ro,nodev,dev=2c1\nswap /s swap rw\ns /s stats rw\n"
        "me:(pid12) /auto nfs rw\n/dev/cd /cdrom hs rw\n");
    uint32_t words[64] = {};
    EXPECT_EQ(mntctl(2, mutableBytesOf(words).first(100)), 0);
    EXPECT_EQ(words[0], 92u + 92u);
    ASSERT_EQ(mntctl(2, mutableBytesOf(words).first(184)), 2);

    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 92u);
    EXPECT_EQ(words[4], 0x2c1u);
    EXPECT_EQ(words[7], 8u + 1);
    EXPECT_EQ(words[8], 2u);
    EXPECT_EQ(asText(bytesOf(words).subspan(60, 32)),
              fromHex("'/export' 00 '/net' 00000000 'far' 00 'far' 00 00000000 00000000"));
    const auto& second = *reinterpret_cast<const MountRecord*>(&words[92 / 4]);
    EXPECT_EQ(second.flags, 4u + 2);
    EXPECT_EQ(second.kind, 5u);
    EXPECT_STREQ(second.text(MountRecord::kObject), "/cdrom");
    EXPECT_STREQ(second.text(MountRecord::kHost), "-");

    EXPECT_EQ(mntctl(1, mutableBytesOf(words)), -1);
    EXPECT_EQ(mntctl(2, mutableBytesOf(words).first(3)), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(FileSystems, ListsAreChosenByKind) {
    mount(
        "a / ext4 rw,errors=remount-ro\nb /usr vxfs ro\nc /usr/local overlay rw\n"
        "h:/x /net nfs4 rw\nd /cd iso9660 rw\ne /loop lo rw\nf /run tmpfs rw\ng /sys sysfs rw\n");
    for (const char* path : {"/usr/local/proj", "/usrx", "relative"}) {
        AddDomainEntry(path, options.virtualMountList);
    }
    EXPECT_EQ(list(2), (Names{"/", "/usr/local", "/usr/local/proj"}));
    EXPECT_EQ(list(1), (Names{"/usr", "/net", "/cd", "/usrx"}));
    EXPECT_EQ(list(4), (Names{"/loop", "/run"}));

    mount("a /with\\040blank ufs rw\n");
    EXPECT_EQ(list(3), Names{"/with blank"});
    mount("");
    EXPECT_EQ(list(7), Names{});
}

struct HostMounts : testing::Test {
    FreshServices fresh;
};

TEST_F(HostMounts, TheRootIsTheRootOfAFileSystem) {
    ScopedEnv hostTable("VARN_MOUNT_TABLE", std::nullopt);
    EXPECT_EQ(typeOf("/"), 0x25A);
}

}  // namespace
