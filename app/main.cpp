/*
 * Turns the command line into options and hands them to RunApp, whose result becomes the exit
 * code; a bad command line exits with 2.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ws::ParseResult parsed = ws::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "wokstreet: %s\n\n%s", parsed.error.c_str(), ws::Usage());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(ws::Usage(), stdout);
        return 0;
    }
    return ws::RunApp(parsed.options);
}
