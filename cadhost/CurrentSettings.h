#pragma once
// The current layer, colour and text style (CLAYER, CECOLOR, TEXTSTYLE) that a
// CAD gives every entity a command, a program or the object model makes.
#include "cadhost/HostState.h"

// Sets one of the text variables; false for an unknown name or a value the
// CAD refuses (a layer or style the drawing lacks, a colour outside 1..255
// other than BYLAYER and BYBLOCK). Names ignore case.
bool setTextVariable(HostState& state, const QString& name, const QString& value);

// CECOLOR as an ACI number: 256 for BYLAYER, 0 for BYBLOCK.
int currentColor(const HostState& state);

// A new entity as the CAD makes it: on the current layer, in the current
// colour, a text in the current style. What a program gives explicitly is
// applied after this.
void applyCurrentSettings(const HostState& state, Entity& e);
