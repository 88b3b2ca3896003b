#include "cadhost/comstandin/PathTranslation.h"

#include <vector>

namespace pathtranslation {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isDrivePath(const std::string& s, std::size_t at = 0)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return s.size() >= at + 3 && letter(s[at]) && s[at + 1] == ':' && isSeparator(s[at + 2]);
}

bool isUnixPath(const std::string& s) { return s.size() > 1 && s[0] == '/' && s[1] != '/'; }

std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

// A path with a trusted folder's "...", translated without it: a Windows
// path would lose the dots, which name no file.
std::string translatePath(const std::string& path, const Translator& translate, char separator)
{
    const bool subfolders = path.size() > 4 && isSeparator(path[path.size() - 4])
                            && path.compare(path.size() - 3, 3, "...") == 0;
    const std::string root = subfolders ? path.substr(0, path.size() - 4) : path;
    const std::optional<std::string> translated = translate(root);
    if (!translated) return path;
    return subfolders ? *translated + separator + "..." : *translated;
}

// A whole string that is one path or a ";" list of paths (empty entries
// allowed); nullopt when any entry is something else.
std::optional<std::string> translateList(const std::string& text, bool (*isPath)(const std::string&, std::size_t),
                                         const Translator& translate, char separator)
{
    const std::vector<std::string> parts = splitList(text);
    bool any = false;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!isPath(part, 0)) return std::nullopt;
        any = true;
    }
    if (!any) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += ';';
        out += parts[i].empty() ? parts[i] : translatePath(parts[i], translate, separator);
    }
    return out;
}

// The body of a LISP string from `at` (after its opening quote) to its
// closing quote, escapes read; nullopt for an escape a path never holds or
// no closing quote. end is set to the closing quote.
std::optional<std::string> readLispString(const std::string& text, std::size_t at, std::size_t& end)
{
    std::string body;
    for (std::size_t i = at; i < text.size(); ++i) {
        if (text[i] == '"') {
            end = i;
            return body;
        }
        if (text[i] == '\\') {
            if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"')) return std::nullopt;
            ++i;
        }
        body += text[i];
    }
    return std::nullopt;
}

std::string writeLispString(const std::string& body)
{
    std::string out;
    for (const char c : body) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// A quoted string starting at text[open]; returns the position after its
// closing quote and appends it to out, its drive path translated.
std::size_t copyQuoted(const std::string& text, std::size_t open, bool lisp, const Translator& toUnix,
                       std::string& out)
{
    const std::size_t at = open + 1;
    std::size_t end = std::string::npos;
    std::optional<std::string> body;
    if (lisp) {
        body = readLispString(text, at, end);
    } else if ((end = text.find('"', at)) != std::string::npos) {
        body = text.substr(at, end - at);
    }
    if (!body) {
        // No closing quote, or an escape no path holds: the rest as it is.
        out += text.substr(open, end == std::string::npos ? std::string::npos : end + 1 - open);
        return end == std::string::npos ? text.size() : end + 1;
    }
    const std::size_t prefix = !body->empty() && (*body)[0] == '*' ? 1 : 0;
    if (isDrivePath(*body, prefix))
        *body = body->substr(0, prefix) + translatePath(body->substr(prefix), toUnix, '/');
    out += '"';
    out += lisp ? writeLispString(*body) : *body;
    out += '"';
    return end + 1;
}

}  // namespace

bool carriesPaths(const std::string& member)
{
    return member == "SendCommand" || member == "SetVariable" || member == "GetVariable";
}

std::string toHost(const std::string& text, const Translator& toUnix)
{
    if (auto list = translateList(text, isDrivePath, toUnix, '/')) return *list;
    std::string out;
    int depth = 0;  // parentheses open outside strings: a LISP expression
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            i = copyQuoted(text, i, depth > 0, toUnix, out);
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
        out += c;
        ++i;
    }
    return out;
}

std::string fromHost(const std::string& text, const Translator& toDos)
{
    const auto isPath = [](const std::string& s, std::size_t) { return isUnixPath(s); };
    return translateList(text, isPath, toDos, '\\').value_or(text);
}

}  // namespace pathtranslation
