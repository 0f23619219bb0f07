// Compiling and matching include and exclude patterns.
#include "services/patterns.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <random>

#include "support/hex.h"

namespace {

struct Pattern {
    uint8_t code[kMaxMatchCodeSize];
    uint32_t length = 0;
    int result;

    explicit Pattern(std::string_view text, size_t capacity = kMaxMatchCodeSize)
        : result(mxCompile(text, {code, capacity}, length, specChars)) {}

    std::string hex() const { return toHex(asText({code, length})); }
    bool matches(std::string_view name) const {
        return mxMatch(reinterpret_cast<const MatchCode*>(code), name, specChars);
    }
};

TEST(Patterns, CompileToMatchCode) {
    EXPECT_EQ(Pattern("/home/*.c").hex(),
              toHex(fromHex("0008 0001 80 0006 '/home/' 08 80 0002 '.c' 00")));
    EXPECT_EQ(Pattern("core").hex(),
              toHex(fromHex("0005 0001 80 0001 '/' 04 80 0001 '/' 80 0004 'core' 00")));
    EXPECT_EQ(
        Pattern("/?[.-1]").hex(),
        toHex(fromHex("0003 0000 80 0001 '/' 20 40 0000000000 40 03") + std::string(26, '\0')));
}

TEST(Patterns, MalformedOnesAreRefused) {
    const std::pair<const char*, int> cases[] = {
        {"/usr/...", 147}, {"/[", 147},        {"/[a", 147},    {"/[]", 147},
        {"/[a-", 147},     {"/[a\\", 147},     {"/[a-\\", 147}, {"/usr/...x", 148},
        {"/..../", 148},   {"/usr...x/", 149}, {"/*.../", 149}, {"/[/].../", 149},
    };
    for (auto [pattern, code] : cases) EXPECT_EQ(Pattern(pattern).result, code) << pattern;

    size_t needed = Pattern("a*[b]/.../c").length;
    for (size_t capacity = 0; capacity <= needed; ++capacity) {
        EXPECT_EQ(Pattern("a*[b]/.../c", capacity).result, capacity < needed ? 146 : 0);
    }
}

TEST(Patterns, MatchWholeNames) {
    struct Case {
        const char* pattern;
        std::vector<const char*> matching, others;
    };
    const Case cases[] = {
        {"/home/*.c", {"/home/a.c", "/home/.c"}, {"/home/sub/a.c", "/home/a.cc"}},
        {"core", {"/core", "/a/b/core"}, {"/a/score", "core", "/core/a"}},
        {".../x", {"/x", "/a/x"}, {"/ax"}},
        {"/usr/.../lib/*", {"/usr/lib/x", "/usr/a/lib/lib/x"}, {"/usrlib/x", "/usr/lib/a/x"}},
        {"/tmp/[a-c]?", {"/tmp/ax"}, {"/tmp/dx", "/tmp/a", "/tmp/a/"}},
        {"/[]x][-z][a\\]\\-]", {"/]-]", "/xz-"}, {"/]a]", "/]-\\"}},
        {"/[\\][\\a]", {"/\\\\", "/\\a"}, {"/\\]", "/aa"}},
        {"/a[+-9]b[z-a]", {"/a.bz"}, {"/a/bz", "/a.ba"}},
        {"/[\x80-\xff]", {"/\xff", "/\x80"}, {"/\x7f"}},
        {"/a..\\b", {"/a..\\b"}, {"/a..b"}},
    };
    for (const Case& c : cases) {
        Pattern pattern(c.pattern);
        ASSERT_EQ(pattern.result, 0) << c.pattern;
        for (const char* name : c.matching) EXPECT_TRUE(pattern.matches(name)) << name;
        for (const char* name : c.others) EXPECT_FALSE(pattern.matches(name)) << name;
    }

    // Trying every choice would not end in a lifetime.
    std::string stars = "/";
    for (int i = 0; i < 40; ++i) stars += "*a";
    EXPECT_FALSE(Pattern(stars + "b").matches("/" + std::string(200, 'a')));
}

// The C library's matcher, with each "/..." tried as every number of levels.
bool matchesByLibrary(std::string pattern, const std::string& name) {
    size_t dots = pattern.find("/...");
    if (dots == std::string::npos) return fnmatch(pattern.c_str(), name.c_str(), FNM_PATHNAME) == 0;
    pattern.erase(dots, 4);
    for (auto levels = std::count(name.begin(), name.end(), '/'); levels >= 0; --levels) {
        if (matchesByLibrary(pattern, name)) return true;
        pattern.insert(dots, "/*");
    }
    return false;
}

TEST(Patterns, AgreeWithTheCLibrary) {
    std::mt19937 random(1);
    auto draw = [&](std::vector<const char*> pieces) {
        std::string text = "/";
        for (int n = random() % 8; n > 0; --n) text += pieces[random() % pieces.size()];
        return text;
    };
    int matches = 0;
    for (int i = 0; i < 1000; ++i) {
        std::string text = draw({"a", "b", "/", "*", "*", "?", "[ab]", "/.../", "/.../"});
        if (i % 2) text.insert(0, "/...");
        Pattern pattern(text);
        for (int j = 0; j < 20; ++j) {
            std::string name = draw({"a", "b", "ab", "/"});
            ASSERT_EQ(pattern.matches(name), matchesByLibrary(text, name)) << text << " " << name;
            matches += pattern.matches(name);
        }
    }
    EXPECT_GT(matches, 500);
}

TEST(Patterns, StylesHaveTheirOwnCharacters) {
    SpecialChars special{};
    auto text = [&] { return std::string(asText(bytesOf(special).first(9))); };
    ASSERT_EQ(mxSetSpecialChars(12, special), 0);
    EXPECT_EQ(text(), fromHex("'?*/' 00 '[-]\\.'"));
    ASSERT_EQ(mxSetSpecialChars(22, special), 0);
    EXPECT_EQ(text(), "?*\\:[-]\\.");
    for (int style : {10, 15, 19, 23}) EXPECT_EQ(mxSetSpecialChars(style, special), 109);
}

}  // namespace
