// The key scripts the tests and the shell tools share are written twice, once for each language:
// the two must not drift apart.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/support/KeyScripts.h"
#include "tests/support/TempDir.h"

namespace {

// NAME='VALUE' lines of a shell file; comments and everything else are skipped.
std::map<std::string, std::string> ShellAssignments(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find("='");
        if (line.empty() || line[0] == '#' || equals == std::string::npos || line.back() != '\'')
            continue;
        values[line.substr(0, equals)] = line.substr(equals + 2, line.size() - equals - 3);
    }
    return values;
}

}  // namespace

TEST(KeyScripts, TheShellToolsHaveTheTestsScripts) {
    const std::map<std::string, std::string> shell =
        ShellAssignments(testsupport::ReadFile(TOVRASK_SOURCE_DIR "/tools/key-scripts.sh"));
    const std::map<std::string, std::string> tests = {
        {"menu_keys", keyscripts::kMenu},
        {"pick_bundle_keys", keyscripts::kPickBundle},
        {"update_keys", keyscripts::kUpdate},
    };
    EXPECT_EQ(shell, tests);
}
