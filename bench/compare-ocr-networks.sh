#!/bin/sh
# The engine benchmark (bench-ocr-accuracy) run twice, the recogniser's network
# through OpenCV's DNN module and through the own forward pass
# (MIRTEX_OCR_NETWORK=own), and the engine's result rows compared line by line.
# Usage: bench/compare-ocr-networks.sh [BUILD_DIR]   (default: build)
# Prints the differing rows, if any, and exits 1 when there are some.
set -eu
bench="${1:-build}/bin/bench-ocr-accuracy"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
env -u MIRTEX_OCR_NETWORK "$bench" -v --no-tesseract 2>"$out/opencv.txt" >"$out/opencv.md"
MIRTEX_OCR_NETWORK=own "$bench" -v --no-tesseract 2>"$out/own.txt" >"$out/own.md"
rows=$(grep -cE '^[0-9]+: ' "$out/opencv.txt" || true)
printf 'OpenCV:   %s\nown pass: %s\n' "$(grep '^| all |' "$out/opencv.md")" "$(grep '^| all |' "$out/own.md")"
if diff "$out/opencv.txt" "$out/own.txt"; then
  echo "the same $rows result rows through OpenCV and the own pass"
else
  echo "rows differ (above: < OpenCV, > own pass) among $rows result rows"
  exit 1
fi
