#pragma once
// MIRTEX_SANITIZED is defined in a build with AddressSanitizer (and so
// LeakSanitizer), by clang or gcc.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRTEX_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(MIRTEX_SANITIZED)
#define MIRTEX_SANITIZED 1
#endif
