#pragma once
// Allocations made while an IgnoredLeaks lives are not reported as leaks by
// LeakSanitizer. For tests that let an exception unwind through Qt's own frames:
// Qt is built without exception support there, so what those frames hold is
// abandoned, by Qt's design rather than ours.
#include "tests/support/Sanitized.h"

#ifdef MIRTEX_SANITIZED
#include <sanitizer/lsan_interface.h>
struct IgnoredLeaks {
    IgnoredLeaks() { __lsan_disable(); }
    ~IgnoredLeaks() { __lsan_enable(); }
    IgnoredLeaks(const IgnoredLeaks&) = delete;
    IgnoredLeaks& operator=(const IgnoredLeaks&) = delete;
};
#else
struct IgnoredLeaks {};
#endif
