#pragma once

#include "cli/CLIError.h"

#include <cstdint>
#include <exception>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

/// The parts of a command's answer that the store could not be asked for (one storefront, the catalog's
/// details, …), each with the failure's own reason. An answer that holds any is incomplete: its JSON carries
/// `failures`, its text ends with one line per failed part, and the run exits 3.
class CLIPartFailures
{
public:
    struct Failure
    {
        /// What could not be asked: "storefront gb", "catalog details", …
        std::string part;
        CLIError error;

        /// {"part", "code", "message"}, and "detail" when the error has one.
        nlohmann::json toJson() const;
        /// "Incomplete: the store could not be asked for <part>. <message>"
        std::string line() const;
    };

    /// Keeps the failure being handled for `part`; call it only inside a catch block.
    void keepCurrent(std::string part);

    /// Keeps a failure caught earlier for `part`.
    void keep(std::string part, std::exception_ptr failure);

    /// Keeps a failure another list kept.
    void keep(Failure failure) { m_failures.push_back(std::move(failure)); }

    bool empty() const { return m_failures.empty(); }

    const std::vector<Failure>& all() const { return m_failures; }

    /// The reason the part failed for, when it did.
    std::optional<std::string> reason(std::string_view part) const;

    /// The answer's JSON object with `failures` added when a part failed.
    nlohmann::json jsonWith(nlohmann::json answer) const;

    /// The answer's text followed by a blank line and the failures' lines when a part failed.
    std::string textWith(std::string answer) const;

    /// 3 when a part failed, else the answer's own code.
    std::int32_t exitCode(std::int32_t answerCode) const;

private:
    std::vector<Failure> m_failures;
};

} // namespace korvane
