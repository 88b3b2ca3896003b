#!/bin/sh
# Installs what is missing, builds, and runs the whole test suite headless;
# builds the Windows program and proves it under Wine (scripts/test-windows.sh);
# then builds the suite again with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs it there with every fuzz target for a
# short while (scripts/test-sanitized.sh). Exits non-zero when anything fails,
# and ends with each stage's status, the names of the tests that failed and
# what their checks said, so that the last lines of a long log say what went
# wrong.
set -eu
cd "$(dirname "$0")/.."
suites="build build-win build-asan"
for d in $suites; do rm -f "$d/Testing/Temporary/LastTestsFailed.log"; done
sh scripts/install-deps.sh
sh scripts/build.sh
status=0
stages=""
# stage NAME COMMAND...: runs one stage and notes its exit status.
stage() {
  name=$1; shift
  code=0; "$@" || code=$?
  stages="$stages
== $name: exit $code"
  [ "$code" -eq 0 ] || status=$code
}
linux_suite() (
  . scripts/desktop.sh
  MIRTEX_FORCE_XVFB=1 mirtex_start_desktop
  ctest --test-dir build --output-on-failure -j2
)
stage "Linux suite" linux_suite
stage "Windows build and tests" sh scripts/test-windows.sh build
stage "sanitizer suite" sh scripts/test-sanitized.sh
echo "$stages"
for d in $suites; do
  failed="$d/Testing/Temporary/LastTestsFailed.log"
  [ -s "$failed" ] || continue
  echo "== tests failed in $d:"
  cat "$failed"
  # What their checks said: GoogleTest's failures and the sanitizers' reports.
  grep -a -A4 -e ': Failure$' -e 'ERROR: AddressSanitizer' -e 'runtime error:' \
    "$d/Testing/Temporary/LastTest.log" | head -60
done
exit $status
