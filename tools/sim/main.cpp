#include <iostream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "platform/kit.h"
#include "tools/sim/simulator.h"

int main(int argc, char** argv) {
#if defined(_WIN32)
    // The printed tables are the same bytes on every platform: no \r before
    // each \n.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::vector<std::string> arguments = KitArguments(argc, argv);
    std::vector<char*> utf8Argv{argv[0]};
    for (std::string& argument : arguments) {
        utf8Argv.push_back(argument.data());
    }
    return RunSimulator(static_cast<int>(utf8Argv.size()), utf8Argv.data(), std::cout, std::cerr);
}
