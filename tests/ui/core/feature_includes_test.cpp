#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// A piece that several screen families use lives in ui/core, so that no family includes another's
// files; only the shell, which puts the pages together, names them all.
TEST(FeatureIncludesTest, NoScreenFamilyIncludesAnothersFiles) {
    const std::filesystem::path features = std::filesystem::path(KAVRO_SOURCE_DIR) / "src/ui/features";
    ASSERT_TRUE(std::filesystem::is_directory(features)) << features;
    const std::regex include(R"re(#include\s+"ui/features/([a-z_]+)/)re");
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(features)) {
        if (!entry.is_regular_file()) continue;
        const std::string family = std::filesystem::relative(entry.path(), features).begin()->string();
        if (family == "shell") continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::smatch found;
            if (std::regex_search(line, found, include) && found[1] != family) {
                ADD_FAILURE() << entry.path().string() << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 50);
}

}  // namespace
}  // namespace kavro::test
