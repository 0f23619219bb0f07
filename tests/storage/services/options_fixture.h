// An installation in a temporary directory, with a mount table of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/message_output.h"
#include "services/options/keywords.h"
#include "services/options/option_files.h"
#include "support/files.h"
#include "support/fresh_services.h"
#include "support/hex.h"
#include "support/process.h"

using Names = std::vector<std::string>;

inline Names namesOf(const DomainEntry* list) {
    Names names;
    for (; list; list = list->next) names.push_back(list->name());
    return names;
}

inline std::string optionsImage() {
    OptionsImage image;
    poImage(image);
    return std::string(asText(bytesOf(image)));
}

class Installation : public testing::Test {
protected:
    void SetUp() override {
        home.write("vrcameng.txt", readFile(buildPath("share/varn/vrcameng.txt")));
        home.write("vrn.opt", "");
        mount("/dev/a " + home.path() + " ufs rw\n");
        ASSERT_EQ(poEnvVarInit(), 0);
        ASSERT_EQ(nlinit(options.repositoryPath, 10, options.errorLogPath), 0);
        ASSERT_EQ(poProcUserOptions(place), 0);
    }

    void mount(const std::string& table) const { home.write("mounts", table); }
    std::string log() const { return readFile(home.path("vrierror.log")); }

    /// Validates one statement whose keyword is in upper case.
    int apply(OptionSource source, const std::string& statement) {
        size_t end = std::min(statement.find(' '), statement.size());
        token[statement.copy(token, end)] = '\0';
        ValidMode = source;
        return poValidateOption(statement.c_str() + end, token, 7);
    }

    FreshServices fresh;
    TempDir home;
    ScopedEnv installDir{"VRNI_DIR", home.path()};
    ScopedEnv logDir{"VRNI_LOG", std::nullopt};
    ScopedEnv userFile{"VRNI_CONFIG", home.path("vrn.opt")};
    ScopedEnv mountTable{"VARN_MOUNT_TABLE", home.path("mounts")};
    OptionPlace place;
    char token[2 * kOptionLineSize];
};

inline constexpr OptionSource kSystem = OptionSource::systemFile;
inline constexpr OptionSource kUser = OptionSource::userFile;
inline constexpr OptionSource kInclExcl = OptionSource::inclExclFile;
