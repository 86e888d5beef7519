/*
 * Runs shell commands for tests, taking either the exit status of a lookup or everything a command
 * prints.
 */
#include "support/program_output.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace zk46::test {

bool have_program(const std::string& name)
{
    return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

std::string output_of(const std::string& command)
{
    std::string out;
    // The deleter, pclose, also waits for the command to end before the function returns.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        out.append(buffer, n);
    return out;
}

}  // namespace zk46::test
