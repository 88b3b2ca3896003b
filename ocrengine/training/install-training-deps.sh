#!/bin/sh
# Installs what training the line recogniser needs (Debian packages): PyTorch,
# NumPy and the onnx module for the export, the TrueType faces the renderer
# draws, and the IPA dictionary its lexicon words come from.
# scripts/install-deps.sh runs it too: the suite trains a few steps.
set -eu
PKGS="python3-torch python3-numpy python3-onnx
 fonts-noto-cjk fonts-noto-cjk-extra fonts-ipafont-gothic fonts-ipafont-mincho
 fonts-ipaexfont-gothic fonts-ipaexfont-mincho librecad-data
 fonts-morisawa-bizud-gothic fonts-morisawa-bizud-mincho fonts-hanazono fonts-motoya-l-cedar
 fonts-motoya-l-maruberi fonts-sawarabi-gothic fonts-sawarabi-mincho mecab-ipadic"
sh "$(dirname "$0")/../../scripts/install-packages.sh" $PKGS
