#pragma once
// A CAD with SECURELOAD 1 or 2 loads a LISP file only from a trusted folder:
// one of TRUSTEDPATHS, its folders separated by ";", a folder ending in
// "\..." trusting its subfolders as well. Used by the reference CAD host,
// which refuses the load, and by MIRTEX, which says so before it sends one.
#include <QString>

// Case and "\" against "/" and a trailing separator are ignored, as the
// CAD's platform compares paths.
bool isTrustedFolder(const QString& trustedPaths, const QString& folder);

// The memo line MIRTEX writes when the CAD would not load its file.
QString secureLoadNote(int secureLoad, const QString& folder);
