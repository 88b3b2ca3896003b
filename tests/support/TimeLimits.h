#pragma once
// Time limits of tests that check that work ends "without waiting": built with
// AddressSanitizer (and its coverage feedback for the fuzzers) the same code
// runs several times slower, so the limit grows with it there.
#include "tests/support/Sanitized.h"

#ifdef MIRTEX_SANITIZED
constexpr int kInstrumentedSlowdown = 4;
#else
constexpr int kInstrumentedSlowdown = 1;
#endif

// A limit in milliseconds measured on the plain build.
constexpr int timeLimitMs(int plainMs)
{
    return plainMs * kInstrumentedSlowdown;
}
