/*
 * Lets the command line answer first; a window opens only when it returns no exit code.
 */
#include "cli/CLICommands.h"
#include "cli/WindowLauncher.h"

int main(int argc, char** argv)
{
    if (const auto code = korvane::CLICommands::run(argc, argv)) {
        return *code;
    }
    return korvane::WindowLauncher::run(KORVANE_WINDOW_LIBRARY, argc, argv);
}
