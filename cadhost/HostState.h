#pragma once
// Everything the host knows besides its window: the drawing, undo, the view,
// system variables and the command line's history.
#include "cadhost/Drawing.h"
#include "cadhost/UndoStack.h"
#include "cadhost/ViewTransform.h"

#include <QMap>
#include <QStringList>

struct HostState {
    Drawing drawing;
    UndoStack undo;
    ViewTransform view;
    // A freshly opened drawing is shown whole, also after the area is resized,
    // until the view is zoomed or panned.
    bool viewFollowsExtents = false;
    // SECURELOAD 1 as in a current CAD: LISP files load from trusted folders only.
    // DIMZIN 8 as in a metric drawing: rtos drops trailing zeros.
    QMap<QString, int> intVariables{{"OSMODE", 0}, {"FILEDIA", 1}, {"CMDECHO", 1}, {"SECURELOAD", 1}, {"DIMZIN", 8}};
    // Set through setTextVariable (cadhost/CurrentSettings.h), which checks the value.
    QMap<QString, QString> textVariables{
        {"CECOLOR", "BYLAYER"}, {"CLAYER", "0"}, {"TEXTSTYLE", "Standard"}, {"TRUSTEDPATHS", ""}};
    QStringList commandLog;
    // The selection made before a command (sssetfirst): the next ssget that
    // asks takes it instead of asking.
    QList<quint64> pickFirst;
};
