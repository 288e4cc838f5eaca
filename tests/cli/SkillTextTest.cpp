#include "cli/CLICommandTable.h"
#include "cli/CLICommands.h"
#include "cli/CLIError.h"
#include "cli/CLIHelp.h"
#include "services/ITunesError.h"
#include "services/SkillInstaller.h"

#include <cctype>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>

namespace korvane {
namespace {

// Whether the text names the option as a whole word ("--min-rating" is not in "--min-ratings").
bool namesOption(const std::string& text, const std::string& option)
{
    for (auto at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
        const auto end = at + option.size();
        if (end == text.size() || !(std::islower(static_cast<unsigned char>(text[end])) || text[end] == '-')) {
            return true;
        }
    }
    return false;
}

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

// The contract's example envelope is the one the command line prints when Apple rate-limits it.
TEST(SkillTextTest, ContractShowsTheRateLimitEnvelopeAsPrinted)
{
    const std::string contract(*SkillInstaller::embeddedResource("korvane-skill-output-contract"));
    const std::string envelope = CLIError::from(std::make_exception_ptr(ITunesError::httpStatus(429))).envelopeText();
    EXPECT_NE(contract.find("```json\n" + envelope + "\n```"), std::string::npos) << envelope;
}

// An agent reads the contract for a command's JSON, so each command needs its own section.
TEST(SkillTextTest, ContractHasASectionForEveryCommand)
{
    const std::string contract(*SkillInstaller::embeddedResource("korvane-skill-output-contract"));
    std::string headings;
    std::istringstream lines(contract);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("## ")) {
            headings += line + "\n";
        }
    }
    for (const auto& [command, handler] : CLICommands::builtInHandlers()) {
        SCOPED_TRACE(command);
        EXPECT_NE(headings.find("`" + command + "`"), std::string::npos);
    }
}

TEST(SkillTextTest, SkillNamesEveryOptionTheHelpNames)
{
    const std::string skill(*SkillInstaller::embeddedResource("korvane-skill"));
    std::set<std::string> options;
    const std::regex option("--[a-z][a-z-]*[a-z]");
    for (const auto& command : CLICommands::commandTable()) {
        const std::string help = CLICommands::helpText(command.name);
        for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it) {
            options.insert(it->str());
        }
    }
    ASSERT_GT(options.size(), 20U);
    for (const auto& name : options) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(namesOption(skill, name));
    }
}

} // namespace
} // namespace korvane
