// In the sanitizer build, LeakSanitizer reads the suppressions for hosted
// plug-ins' own memory from lsan-plugins.supp (built in, so that listing and
// hosting need no environment); leak detection itself stays on.
#if defined(VELK_LSAN_SUPPRESSIONS_HEADER)
#include VELK_LSAN_SUPPRESSIONS_HEADER

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return kVelkLsanSuppressions;
}
#endif
