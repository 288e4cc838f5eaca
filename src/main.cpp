#include "app/KorvaneApp.h"
#include "cli/CLICommands.h"

int main(int argc, char** argv)
{
    if (const auto code = korvane::CLICommands::run(argc, argv)) {
        return *code;
    }
    return korvane::KorvaneApp::run(argc, argv);
}
