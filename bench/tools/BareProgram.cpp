// The start of a C++ program that does nothing: the floor for `korvane --version`.
#include <cstdio>

int main()
{
    std::puts("bare");
    return 0;
}
