// The main of every benchmark program: the program's own allocator settings,
// and nothing else, before any benchmark runs.
#include "util/allocator_settings.h"

#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (!zk46::apply_allocator_settings()) {
        std::fputs("the allocator refused the program's settings\n", stderr);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
