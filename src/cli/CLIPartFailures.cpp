#include "cli/CLIPartFailures.h"

#include "cli/CLIFormat.h"

#include <nlohmann/json.hpp>

namespace korvane {

nlohmann::json CLIPartFailures::Failure::toJson() const
{
    nlohmann::json entry = {{"part", part}, {"code", rawValue(error.code())}, {"message", error.message()}};
    if (!error.detail().empty()) {
        entry["detail"] = error.detail();
    }
    return entry;
}

std::string CLIPartFailures::Failure::line() const
{
    // The reason may quote a store text.
    return "Incomplete: the store could not be asked for " + part + ". " + CLICommands::terminalLine(error.message());
}

void CLIPartFailures::keepCurrent(std::string part)
{
    keep(std::move(part), std::current_exception());
}

void CLIPartFailures::keep(std::string part, std::exception_ptr failure)
{
    m_failures.push_back({std::move(part), CLIError::from(std::move(failure))});
}

std::optional<std::string> CLIPartFailures::reason(std::string_view part) const
{
    for (const auto& failure : m_failures) {
        if (failure.part == part) {
            return failure.error.message();
        }
    }
    return std::nullopt;
}

nlohmann::json CLIPartFailures::jsonWith(nlohmann::json answer) const
{
    if (!m_failures.empty()) {
        auto list = nlohmann::json::array();
        for (const auto& failure : m_failures) {
            list.push_back(failure.toJson());
        }
        answer["failures"] = std::move(list);
    }
    return answer;
}

std::string CLIPartFailures::textWith(std::string answer) const
{
    if (m_failures.empty()) {
        return answer;
    }
    std::vector<std::string> lines = {std::move(answer), ""};
    for (const auto& failure : m_failures) {
        lines.push_back(failure.line());
    }
    return CLICommands::joined(lines);
}

std::int32_t CLIPartFailures::exitCode(std::int32_t answerCode) const
{
    return m_failures.empty() ? answerCode : korvane::exitCode(CLIError::Code::upstream);
}

} // namespace korvane
