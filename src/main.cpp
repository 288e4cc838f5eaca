#include "models/BuildInfo.h"

#include <iostream>

int main(int, char**)
{
    std::cerr << "korvane " << korvane::kAppVersion << " (" << korvane::kAppBuild
              << "): the command line and the windowed application are not built yet.\n";
    return 3;
}
