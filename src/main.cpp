#include "cli/CLICommands.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (const auto code = korvane::CLICommands::run(argc, argv)) {
        return *code;
    }
    std::cerr << "korvane: the windowed application is not built yet.\n";
    return 1;
}
