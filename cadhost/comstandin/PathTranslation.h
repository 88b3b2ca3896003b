#pragma once
// A Windows program under Wine names its files by drive paths (Z:\...), the
// reference host by Linux paths: the stand-in rewrites the paths in the
// strings it passes between them. Plain string work; the translation of one
// path is given, so that this is tested without Wine.
#include <functional>
#include <optional>
#include <string>

namespace pathtranslation {

// One path in its other form; nullopt when it has none (the path is then kept).
using Translator = std::function<std::optional<std::string>(const std::string&)>;

// The members whose strings can hold file paths: commands (_BMPOUT, -INSERT,
// LISP loads) and system variables (TRUSTEDPATHS). Texts of the drawing
// (AddText, TextString) are never touched, whatever they hold.
bool carriesPaths(const std::string& member);

// A string on its way to the host. A whole string that is a drive path
// ("X:\..." or "X:/..."), or a ";" list of them, is translated as such;
// otherwise every quoted drive path in it is, up to its closing quote, a
// leading "*" kept. Inside parentheses a quoted string is a LISP string: its
// "\\" and "\"" escapes are read before and written again after. A trusted
// folder's "\..." (its subfolders too) stays at the end as "/...".
std::string toHost(const std::string& text, const Translator& toUnix);

// A string coming back from the host: a whole string that is an absolute
// Linux path, or a ";" list of them, "/..." ends kept as "\...".
std::string fromHost(const std::string& text, const Translator& toDos);

}  // namespace pathtranslation
