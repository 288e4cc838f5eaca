// Shows that the sanitizer build still reports an overflow of ours where the window-manager runs
// suppress one inside a system library: it starts a QApplication on the platform the runs use (the
// suppressed report comes from there), then makes the very call that report is about, strndup of a
// name that does not end with a NUL, from our own code. AddressSanitizer must stop it there.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A name of `length` characters without an ending NUL, as X hands atom names over.
char* unterminatedName(std::size_t length)
{
    auto* name = static_cast<char*>(std::malloc(length));
    std::memset(name, 'x', length);
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::printf("started on %s\n", qPrintable(QGuiApplication::platformName()));
    std::fflush(stdout);
    // volatile: the compiler must not see through the length.
    volatile std::size_t length = 16;
    char* name = unterminatedName(length);
    // With strict string checks the name must end with a NUL, which it does not.
    char* copy = strndup(name, length);
    std::printf("copied %zu characters: the overflow was not reported\n", std::strlen(copy));
    std::free(copy);
    std::free(name);
    return 0;
}
