// A library for the loading tests of the Bluetooth LE libraries. Built twice:
// harmless, and "planted", whose loading ends the process with exit code 42.
#include <unistd.h>

#ifdef PROBE_PLANTED
__attribute__((constructor)) static void plantedCodeRuns()
{
    _exit(42);
}
#endif

extern "C" __attribute__((visibility("default"))) int tandrelProbe()
{
    return 1;
}
