#!/bin/sh
# Installs what is missing, builds, and runs the whole test suite headless;
# builds the Windows program and proves it under Wine (scripts/test-windows.sh);
# then builds the suite again with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs it there with every fuzz target for a
# short while (scripts/test-sanitized.sh). Exits non-zero when anything fails.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh
status=0
(
  . scripts/desktop.sh
  MIRTEX_FORCE_XVFB=1 mirtex_start_desktop
  ctest --test-dir build --output-on-failure -j2
) || status=$?
sh scripts/test-windows.sh build || status=$?
sh scripts/test-sanitized.sh || status=$?
exit $status
