// The stand-in's path rewriting, with a translator that knows drive Z: as /
// (as Wine does) and no other drive.
#include "cadhost/comstandin/PathTranslation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

using pathtranslation::fromHost;
using pathtranslation::toHost;

// The translator handed to toHost accepts only drive Z or z and drops the first two characters,
// then turns backslashes into slashes: "Z:\tmp\a" becomes "/tmp/a". Any other drive, or a text
// shorter than three characters, gives nullopt, and the "translator fails: kept" case relies on
// that for its C: path.
std::optional<std::string> zToUnix(const std::string& path)
{
    if (path.size() < 3 || (path[0] != 'Z' && path[0] != 'z')) return std::nullopt;
    std::string linuxPath = path.substr(2);
    std::replace(linuxPath.begin(), linuxPath.end(), '\\', '/');
    return linuxPath;
}

// Only a path starting "/nodos" is refused, so fromHost has an untranslatable entry to keep.
// Anything else gets "Z:" in front and its slashes flipped: "/a" becomes "Z:\a".
std::optional<std::string> unixToZ(const std::string& path)
{
    if (path.rfind("/nodos", 0) == 0) return std::nullopt;
    std::string dos = "Z:" + path;
    std::replace(dos.begin(), dos.end(), '/', '\\');
    return dos;
}

// The label names the generated test and tags failure messages; in and out are the text before and
// after rewriting.
struct Case {
    const char* what;
    std::string in;
    std::string out;
};

class ToHost : public ::testing::TestWithParam<Case> {};

TEST_P(ToHost, RewritesEveryDrivePath)
{
    EXPECT_EQ(toHost(GetParam().in, zToUnix), GetParam().out);
}

// The expectations show that a doubled backslash inside parentheses reads as one separator. A
// string holding another escape, such as \n, comes back untouched. A rewrite happens only inside a
// closed quote or when the whole argument, or each entry of a semicolon list, is a drive path.
INSTANTIATE_TEST_SUITE_P(
    Commands, ToHost,
    ::testing::Values(
        Case{"bmpout", "_BMPOUT\r\"Z:\\tmp\\run\\MIRTEX.bmp\"\r\r", "_BMPOUT\r\"/tmp/run/MIRTEX.bmp\"\r\r"},
        Case{"insert keeps its star", "-INSERT \"*Z:\\tmp\\temp.dxf\"\r0,0 1.0 0.0\r",
             "-INSERT \"*/tmp/temp.dxf\"\r0,0 1.0 0.0\r"},
        Case{"forward slashes", "_BMPOUT\r\"z:/tmp/a.bmp\"\r", "_BMPOUT\r\"/tmp/a.bmp\"\r"},
        Case{"two paths in one command", "COPY \"Z:\\a\\x.dxf\" \"Z:\\b\\y.dxf\"\r", "COPY \"/a/x.dxf\" \"/b/y.dxf\"\r"},
        Case{"spaces and Japanese", "-INSERT \"*Z:\\tmp\\作業 フォルダ\\temp.dxf\"\r",
             "-INSERT \"*/tmp/作業 フォルダ/temp.dxf\"\r"},
        Case{"LISP load, escapes read and written",
             "(load \"Z:\\\\tmp\\\\作業 1\\\\MIRTEX.lsp\")(princ)\r", "(load \"/tmp/作業 1/MIRTEX.lsp\")(princ)\r"},
        Case{"LISP string with an escaped quote before the path",
             "(progn (princ \"say \\\"hi\\\"\") (load \"Z:\\\\a\\\\b.lsp\"))", "(progn (princ \"say \\\"hi\\\"\") (load \"/a/b.lsp\"))"},
        Case{"a LISP escape no path holds leaves the string", "(load \"Z:\\\\a\\n.lsp\")", "(load \"Z:\\\\a\\n.lsp\")"},
        Case{"outside parentheses backslashes are separators", "\"Z:\\new\\x.dxf\"", "\"/new/x.dxf\""},
        Case{"no drive path at all", "-LAYER S MIRTEX\r\r", "-LAYER S MIRTEX\r\r"},
        Case{"a quoted text that is no path", "(princ \"1/100 C:\")", "(princ \"1/100 C:\")"},
        Case{"an unclosed quote", "_BMPOUT\r\"Z:\\tmp\\a.bmp", "_BMPOUT\r\"Z:\\tmp\\a.bmp"},
        Case{"the translator fails: kept", "-INSERT \"*C:\\tmp\\temp.dxf\"\r \"Z:\\a\"",
             "-INSERT \"*C:\\tmp\\temp.dxf\"\r \"/a\""},
        Case{"whole argument", "Z:\\tmp\\作業 1\\MIRTEX.bmp", "/tmp/作業 1/MIRTEX.bmp"},
        Case{"a list of trusted folders", "Z:\\a;Z:\\b\\...;;C:\\c", "/a;/b/...;;C:\\c"},
        Case{"a list with a non-path stays", "Z:\\a;hello", "Z:\\a;hello"},
        Case{"empty", "", ""},
        Case{"only separators", ";;", ";;"}),
    [](const auto& info) {
        // Characters other than letters and digits become underscores, so "insert keeps its star"
        // names the test insert_keeps_its_star. The cast keeps isalnum defined for bytes above
        // 127. Labels must stay distinct after this mapping, since gtest rejects duplicate
        // parameter names.
        std::string name;
        for (const char c : std::string(info.param.what)) name += std::isalnum((unsigned char)c) ? c : '_';
        return name;
    });

// The lowercase "sendcommand" fails, so the member match is case-sensitive; an empty name matches
// nothing.
TEST(CarriesPaths, CommandsAndVariablesOnly)
{
    for (const char* member : {"SendCommand", "SetVariable", "GetVariable"})
        EXPECT_TRUE(pathtranslation::carriesPaths(member)) << member;
    // A text that reads like a path is written as typed.
    for (const char* member : {"AddText", "TextString", "Name", "GetPoint", "sendcommand", ""})
        EXPECT_FALSE(pathtranslation::carriesPaths(member)) << member;
}

TEST(FromHost, TurnsWholePathsAndListsBack)
{
    // A lone "/" stays as it is, and so does "/a;b", because one of its entries is not a path. An
    // entry the translator refuses, "/nodos/x", is kept while the rest of the list is still turned
    // back. A trailing empty entry survives.
    const Case cases[] = {
        {"path", "/tmp/作業 1", "Z:\\tmp\\作業 1"},
        {"trusted list", "/a;/b/...;", "Z:\\a;Z:\\b\\...;"},
        {"untranslatable entry kept", "/nodos/x;/a", "/nodos/x;Z:\\a"},
        {"a text, not a path", "S=1/100", "S=1/100"},
        {"a lone slash", "/", "/"},
        {"a list with a non-path", "/a;b", "/a;b"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fromHost(c.in, unixToZ), c.out) << c.what;
}

}  // namespace
