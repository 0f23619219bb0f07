// What the local DCE does that the driver's own tests do not show.
#include <gtest/gtest.h>

#include "dcedir/attributes.h"
#include "dcedir/identifiers.h"
#include "dcedir/names.h"
#include "support/files.h"
#include "support/hex.h"

namespace {

int problemOf(DS_status status) {
    HeldObject held(status);
    Values problem;
    return problem.fetch(status, DS_PROBLEM) == OM_SUCCESS ? problem[0].integer : 0;
}

TEST(Directory, IdentifiersAreEncodedByTheBasicRules) {
    EXPECT_EQ(toHex(textOf(kCommonName)), "550403");
    EXPECT_EQ(toHex(textOf(kDirectoryPackages[0])), "2b0c0287731c01");
}

TEST(Directory, SaysWhyItsFileCannotBeUsed) {
    TempDir folder;
    const std::pair<std::string, uint32_t> cases[] = {
        {folder.path("missing"), DS_E_UNAVAILABLE},
        {folder.write("no-cell", "object /.../c/x\n"), DS_E_BAD_DIRECTORY},
        {folder.write("local-cell", "cell example\n"), DS_E_BAD_DIRECTORY},
        {folder.write("stray", "cell /.../c\ntype D\n"), DS_E_BAD_DIRECTORY},
        {folder.write("misspelt", "cell /.../c\nobject /.../c/x\ntpye D\n"), DS_E_BAD_DIRECTORY},
    };
    for (const auto& [path, problem] : cases) {
        ScopedEnv variable("DCE_DIRECTORY", path);
        char* name = nullptr;
        uint32_t status = 0;
        dce_cf_get_cell_name(&name, &status);
        EXPECT_EQ(status, problem) << path;
    }
}

TEST(Directory, GivesOnlyWhatIsSelectedAndRefusesMalformedObjects) {
    TempDir folder;
    ScopedEnv variable(
        "DCE_DIRECTORY",
        folder.write("cell", "cell /.../c\nobject /.../c\ntype D\n\tcomment  a # b \r\n"));
    OM_workspace workspace = ds_initialize();
    HeldObject session;
    ASSERT_EQ(ds_bind(DS_DEFAULT_SESSION, workspace, &session.object), DS_SUCCESS);

    Assertion assertion;
    RelativeName relativeName;
    OM_descriptor name[3];
    dcestringtoxdsname("/.../c", 1, &assertion, &relativeName, name);
    const OM_descriptor selection[] = {identifierValue(OM_CLASS, DS_C_ENTRY_INFO_SELECTION),
                                       {DS_ALL_ATTRIBUTES, OM_S_BOOLEAN, {.integer = 0}},
                                       identifierValue(DS_ATTRIBUTES_SELECTED, DS_A_DB_Comment),
                                       {DS_INFO_TYPE, OM_S_ENUMERATION, {.integer = 1}},
                                       kEndOfObject};
    HeldObject result;
    auto read = [&] {
        int32_t invokeId = 0;
        return problemOf(
            ds_read(session.object, nullptr, name, selection, &result.object, &invokeId));
    };
    ASSERT_EQ(read(), 0);
    Values comment;
    Values type;
    ASSERT_EQ(dcesearchattrvalue(result.object, DS_A_DB_Comment, comment, nullptr), 0);
    EXPECT_EQ(textOf(comment[0].string), "a # b");
    EXPECT_EQ(dcesearchattrvalue(result.object, DS_A_DB_Object_Type, type, nullptr),
              kAttributeAbsent);

    assertion.value.syntax = OM_S_OBJECT_IDENTIFIER_STRING;
    EXPECT_EQ(read(), DS_E_BAD_ARGUMENT);
    EXPECT_EQ(ds_unbind(session.object), DS_SUCCESS);
    EXPECT_EQ(read(), DS_E_BAD_SESSION);
    EXPECT_EQ(ds_shutdown(workspace), DS_SUCCESS);
}

}  // namespace
