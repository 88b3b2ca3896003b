#pragma once
#include "CadObject.h"
#include <QString>
#include <optional>

// The application object of the CAD running for progId. Never starts a CAD.
// With activate, a minimised CAD is maximised and its main window brought to
// the front, then the CAD gets 100 ms to settle. False on any failure,
// silently; application is only changed on success.
bool connectCad(const QString& progId, CadObject& application, bool activate);

// Makes sure the document has the layer name (letters a-z compared without
// case) with colour aci: an existing layer is recoloured, else one is added.
// Returns true; errors of the CAD reach the caller as CadError.
// The memo line for a CAD that would not load LISP files from folder
// (SECURELOAD on, the folder outside TRUSTEDPATHS): a CAD loads nothing from
// there, or stops at a warning, and the commands that sent the load would
// seem to have worked. Given the first time only for each folder while
// MIRTEX runs; nothing for a CAD without these variables.
std::optional<QString> secureLoadNoteOnce(CadObject& document, const QString& folder);

bool ensureLayer(CadObject& document, const QString& name, int aci);
