#include "cadhost/CurrentSettings.h"

namespace {

// The colour as CECOLOR holds it, or nothing when it is no colour.
std::optional<QString> colourValue(const QString& value)
{
    const QString v = value.trimmed().toUpper();
    if (v == "BYLAYER" || v == "BYBLOCK") return v;
    bool ok = false;
    const int aci = v.toInt(&ok);
    if (ok && aci >= 1 && aci <= 255) return QString::number(aci);
    if (ok && aci == 256) return QStringLiteral("BYLAYER");
    if (ok && aci == 0) return QStringLiteral("BYBLOCK");
    return std::nullopt;
}

}  // namespace

bool setTextVariable(HostState& state, const QString& name, const QString& value)
{
    const QString n = name.toUpper();
    if (!state.textVariables.contains(n)) return false;
    if (n == "CECOLOR") {
        const std::optional<QString> c = colourValue(value);
        if (!c) return false;
        state.textVariables[n] = *c;
    } else if (n == "CLAYER") {
        const int i = state.drawing.layerIndex(value);
        if (i < 0) return false;
        state.textVariables[n] = state.drawing.layers()[i].name;
    } else if (n == "TEXTSTYLE") {
        const int i = state.drawing.styleIndex(value);
        // A new drawing always has "Standard", though the host keeps no entry for it.
        if (i < 0 && value.compare("Standard", Qt::CaseInsensitive) != 0) return false;
        state.textVariables[n] = i < 0 ? QStringLiteral("Standard") : state.drawing.styles()[i].name;
    } else {
        state.textVariables[n] = value;
    }
    return true;
}

int currentColor(const HostState& state)
{
    const QString c = state.textVariables.value("CECOLOR");
    if (c == "BYLAYER") return 256;
    if (c == "BYBLOCK") return 0;
    return c.toInt();
}

void applyCurrentSettings(const HostState& state, Entity& e)
{
    // The current layer may have gone with an undo or another drawing: then "0".
    const QString layer = state.textVariables.value("CLAYER");
    e.layer = state.drawing.layerIndex(layer) >= 0 ? layer : QStringLiteral("0");
    e.color = currentColor(state);
    if (e.type == EntityType::Text) e.style = state.textVariables.value("TEXTSTYLE");
}
