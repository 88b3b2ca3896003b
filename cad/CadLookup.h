#pragma once
// Finding the application object of a running CAD by its ProgID: on Linux the
// owner of the ProgID's bus name, on Windows the object the CAD put in the
// running object table. Never starts a CAD; answers within milliseconds.
#include "CadObject.h"
#include <QString>
#include <optional>

// nullopt when no CAD of that ProgID runs (or it cannot be reached).
std::optional<CadObject> findRunningCad(const QString& progId);
