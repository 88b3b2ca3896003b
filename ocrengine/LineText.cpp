#include "ocrengine/LineText.h"

#include <cctype>
#include <vector>

namespace {

std::u32string decode(const std::string& s)
{
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        bool ok = n >= 0 && i + size_t(n) < s.size();
        char32_t cp = n <= 0 ? c : char32_t(c & (0x3F >> n));
        for (int k = 1; ok && k <= n; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {  // malformed byte: dropped
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(n) + 1;
    }
    return out;
}

std::string encode(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool isCjk(char32_t c)
{
    return (c >= 0x3000 && c <= 0x30FF)     // CJK punctuation, hiragana, katakana
        || (c >= 0x3400 && c <= 0x4DBF)     // extension A
        || (c >= 0x4E00 && c <= 0x9FFF)     // unified ideographs
        || (c >= 0xF900 && c <= 0xFAFF)     // compatibility ideographs
        || (c >= 0xFF00 && c <= 0xFFEF);    // full-width forms
}

bool isBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0x3000; }

bool isLatinOrFigure(char32_t c)
{
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// The Latin letter or figure a character is drawn exactly like: Greek and
// Cyrillic capitals and a few small letters, and the full-width forms.
char32_t latinTwin(char32_t c)
{
    static const std::u32string from = U"ΑΒΕΖΗΙΚΜΝΟΡΤΥΧονАВЕКМНОРСТХаеорсух";
    static const std::u32string to = U"ABEZHIKMNOPTYXovABEKMHOPCTXaeopcyx";
    if ((c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
        return c - 0xFEE0;
    const size_t i = from.find(c);
    return i == std::u32string::npos ? 0 : to[i];
}

bool isGreekOrCyrillic(char32_t c) { return (c >= 0x370 && c <= 0x3FF) || (c >= 0x400 && c <= 0x4FF); }

// A Greek or Cyrillic letter drawn exactly like a Latin one is Latin unless
// Greek or Cyrillic lettering stands beside it: the recogniser cannot tell
// them apart, and "会議室Α" or "WС" looks right in the table but is found by no
// search in the drawing. Letters without a twin (φ, Δ, Σ, Ω, α, β, μ) stay
// and keep the twins next to them Greek ("ΓΑΜ"), spreading along the word.
void greekAndCyrillicTwins(std::u32string& text)
{
    std::vector<bool> greek(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        greek[i] = isGreekOrCyrillic(text[i]) && !latinTwin(text[i]);
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < text.size(); ++i)
            if (!greek[i] && isGreekOrCyrillic(text[i]) && ((i > 0 && greek[i - 1]) || (i + 1 < text.size() && greek[i + 1])))
                greek[i] = changed = true;
    }
    for (size_t i = 0; i < text.size(); ++i)
        if (isGreekOrCyrillic(text[i]) && !greek[i])
            text[i] = latinTwin(text[i]);
}

// A full-width letter or figure next to Latin letters or figures is Latin too
// ("30ｍｍ"); a line wholly in full width keeps it. Twins make each other
// Latin, so passes repeat until nothing changes; one ASCII mark between
// counts as beside.
void fullWidthNextToLatin(std::u32string& text)
{
    auto latinAt = [&](long i, long step) {
        if (i >= 0 && i < long(text.size()) && text[size_t(i)] < 0x80 && std::ispunct(int(text[size_t(i)])))
            i += step;
        return i >= 0 && i < long(text.size()) && isLatinOrFigure(text[size_t(i)]);
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < text.size(); ++i) {
            const char32_t twin = latinTwin(text[i]);
            if (twin && (latinAt(long(i) - 1, -1) || latinAt(long(i) + 1, 1))) {
                text[i] = twin;
                changed = true;
            }
        }
    }
}

}  // namespace

std::string cleanLineText(const std::string& utf8)
{
    const std::u32string in = decode(utf8);
    std::u32string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (!isBlank(in[i])) {
            out.push_back(in[i]);
            continue;
        }
        size_t j = i;
        while (j < in.size() && isBlank(in[j]))
            ++j;
        const bool inside = !out.empty() && j < in.size();
        if (inside && !(isCjk(out.back()) && isCjk(in[j])))
            out.push_back(U' ');
        i = j - 1;
    }
    greekAndCyrillicTwins(out);
    fullWidthNextToLatin(out);
    return encode(out);
}

bool looksLikeGraphics(const std::string& utf8)
{
    static const std::u32string marks = U"()（）[]［］{}｛｝/／\\＼|｜¦-－‐ー一―_＿・.,，．、。:：'\"`´~～<>＜＞〈〉へくノ〇○◯◎Oo=＝▽△▼▲«»";
    const std::u32string text = decode(utf8);
    bool any = false;
    for (char32_t c : text) {
        if (isBlank(c))
            continue;
        if (marks.find(c) == std::u32string::npos)
            return false;
        any = true;
    }
    return any;
}
