// The allocation counter of the DSP suite, counting in this executable too.
#include "tests/dsp/AllocationCounter.cpp"
