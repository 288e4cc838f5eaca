#include "cli/CLICommands.h"
#include "cli/CLIError.h"
#include "services/SkillInstaller.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// The agent skill must describe the command line as built.
TEST(SkillTextTest, SkillNamesEveryCommandAndEveryErrorCode)
{
    const std::string skill(*SkillInstaller::embeddedResource("korvane-skill"));
    const std::string contract(*SkillInstaller::embeddedResource("korvane-skill-output-contract"));
    for (const auto& [command, handler] : CLICommands::builtInHandlers()) {
        SCOPED_TRACE(command);
        EXPECT_NE(skill.find("`korvane " + command), std::string::npos);
    }
    using Code = CLIError::Code;
    for (const auto code : {Code::validation, Code::missingRequired, Code::notFound, Code::rateLimited, Code::offline,
                            Code::upstream, Code::internalFailure}) {
        SCOPED_TRACE(rawValue(code));
        const auto at = contract.find("`" + std::string(rawValue(code)) + "`");
        ASSERT_NE(at, std::string::npos);
        // The code name sits in the table row of its exit code.
        const auto lineStart = contract.rfind('\n', at) + 1;
        const std::string row = "| " + std::to_string(exitCode(code)) + " |";
        EXPECT_EQ(contract.substr(lineStart, row.size()), row);
    }
}

} // namespace
} // namespace korvane
