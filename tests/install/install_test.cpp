// The installed tree, used from outside the build.
#include <gtest/gtest.h>

#include "support/database_server.h"
#include "support/store_server.h"

namespace {

// Each test starts with a prefix of its own, fills it through install() with the components it
// names, and then works inside it through shell(). A failing command is reported with its script
// and error text, but the test goes on.
class Installed : public testing::Test {
protected:
    /// The output of a shell script, run in the prefix, all of whose commands succeed.
    std::string shell(const std::string& script, const Command& arguments = {}) const {
        // The word after the script becomes $0, which is how the prefix gets in, and `arguments`
        // follow as $1, $2 and so on. With -e the first failing command ends the script.
        Command command{"sh", "-ec", "cd \"$0\"\n" + script, prefix.path()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        Outcome outcome = run(command);
        EXPECT_EQ(outcome.status, 0) << script << "\n" << outcome.err;
        return outcome.out;
    }

    void install(const std::string& component) const {
        shell(R"(cmake --install "$1" --prefix "$PWD" --component "$2")",
              {buildPath(""), component});
    }

    TempDir prefix;
};

TEST_F(Installed, TheProductIsWhatAnApplicationBuildsAndRunsWith) {
    install("product");
    // `cut` drops the "./" that find prints and xargs joins the names with single spaces. Symbolic
    // links are listed too, since only directories are left out.
    EXPECT_EQ(shell("find . ! -type d | LC_ALL=C sort | cut -c3- | xargs"),
              "bin/vekbp_r bin/vekbp_s include/vrnapi.h lib/libvcpic.so lib/libvdce.so "
              "lib/libvjra.so lib/libvrnapi.so lib/libvrnapi.so.2 lib/libvrnapi.so.2.1.1 "
              "lib/pkgconfig/vrnapi.pc share/varn/vrcameng.txt share/varn/vrn.opt.sample "
              "share/varn/vrn.sys.sample share/vek/vekclp.mo share/vek/veksql.mo\n");

    // The sample option files with every suggestion taken up, the example, and the README's code.
    StoreServer server;
    server.registerNode("ALPHA", "secret");
    // The first sed turns a line such as "* ABCD 1500" into "ABCD 1500" but leaves comments in
    // ordinary prose alone; the port then replaces 1500. The later sed prints the README's C
    // blocks without their fences.
    std::string listing = shell(R"(
        export PKG_CONFIG_PATH=$PWD/lib/pkgconfig LD_LIBRARY_PATH=$PWD/lib
        export VRNI_DIR=$PWD/share/varn VRNI_CONFIG=$PWD/share/varn/vrn.opt VRN_PASSWORD=secret
        for file in "$VRNI_DIR/vrn.sys" "$VRNI_CONFIG"; do
            sed -E "s/^\* ([A-Z]{4,} )/\1/; s/1500/$2/" "$file.sample" >"$file"
        done
        cp "$1/examples/vrn_example.c" .
        sed -n '/^```c$/,/^```$/{/^```/!p}' "$1/README.md" >readme.c
        for program in vrn_example readme; do
            cc -std=c99 -Wall -Werror -o $program $program.c $(pkg-config --cflags --libs vrnapi)
        done
        ./readme
        ./vrn_example backup readme.c >/dev/null
        ./vrn_example restore "$(pwd -P)/readme.c" restored >/dev/null
        cmp readme.c restored
        ./vrn_example list)",
                                {sourcePath(""), std::to_string(server.port())});
    // What ./readme prints is in `listing` as well, since only the backup and restore commands are
    // silenced.
    EXPECT_TRUE(contains(listing, "/readme.c\n")) << listing;
    EXPECT_TRUE(contains(listing, "/notes/hello\n")) << listing;
}

TEST_F(Installed, WithTheStandInsItRunsStatements) {
    install("product");
    install("stand-ins");
    DatabaseServer server;
    std::string output = shell(R"sh(
        export VEK_QUEUE_DIR=$PWD/queues DCE_DIRECTORY=$PWD/share/vek/demo.cell
        printf '%s\n' "connect to demo" "values (6 * 7)" terminate | bin/vek
        ldd bin/* lib/*.so)sh");
    // The output of ldd follows the statement's result, so the second check covers libraries that
    // were not found or that came from the build tree.
    EXPECT_TRUE(contains(output, "42\n\n  1 row(s) selected.")) << output;
    EXPECT_FALSE(contains(output, buildPath("")) || contains(output, "not found")) << output;
}

}  // namespace
