// A C++ program that prints what `korvane --version` prints and nothing more: the floor for it.
#include "models/BuildInfo.h"

#include <cstdio>

int main()
{
    std::printf("korvane %s (build %s)\n", korvane::kAppVersion, korvane::kAppBuild);
    return 0;
}
