#pragma once

#include "cli/CLIContext.h"

#include <span>
#include <string_view>
#include <vector>

namespace korvane::CLICommands {

using CLIHandlerFunction = CLIResult (*)(CLIContext& context, const std::vector<std::string>& arguments);

/// One command of the command line, as dispatch and the general help both read it.
struct CLICommand
{
    std::string_view name;
    /// What follows the command word on its help line ("<track-id>"); empty for none.
    std::string_view arguments;
    std::string_view summary;
    /// Null for "help", which the frame answers itself.
    CLIHandlerFunction handler = nullptr;
};

/// Every command, in help order. A first argument is a command exactly when it names one of these.
std::span<const CLICommand> commandTable();

} // namespace korvane::CLICommands
