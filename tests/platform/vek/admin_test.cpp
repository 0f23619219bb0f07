#include <gtest/gtest.h>

#include "vek/admin_databases.h"
#include "vek/admin_statistics.h"

namespace {

TEST(Admin, ACallThatIsNotOfferedSaysSo) {
    sqlca ca = makeSqlca();
    sqledrpd_api("SALES", "", &ca);
    EXPECT_EQ(ca.sqlcode.get(), -9002);
    EXPECT_EQ(sqlcaToken(ca, 0), "sqledrpd_api");
}

TEST(Admin, AnIdentifierIsWrittenWholeOrNotAtAll) {
    char identifier[7];
    EXPECT_EQ(sqlurdel(819, 6, 3, "a\"bc", identifier, 1), 0);
    EXPECT_STREQ(identifier, R"("a""b")");
    EXPECT_NE(sqlurdel(819, 6, 4, "a\"bc", identifier, 1), 0);
    EXPECT_STREQ(identifier, "");
}

}  // namespace
