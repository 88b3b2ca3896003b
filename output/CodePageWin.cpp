#include "output/CodePage.h"

#include <windows.h>

#include <array>

// Windows' own code page 932 tables, one character at a time, so that the
// results equal the iconv conversion of the Linux build byte for byte: the
// tables agree except for the few characters handled here first.
namespace {

constexpr UINT kCp932 = 932;

// glibc's CP932 also accepts the JIS X 0208 forms of these characters, whose
// code page 932 form is another code point (WAVE DASH for FULLWIDTH TILDE...).
struct ExtraForm { char16_t unit; const char* bytes; };
constexpr std::array<ExtraForm, 9> kExtraForms{{
    {0x00A2, "\x81\x91"}, {0x00A3, "\x81\x92"}, {0x00A5, "\x5C"}, {0x00AC, "\x81\xCA"}, {0x2014, "\x81\x5C"},
    {0x2016, "\x81\x61"}, {0x203E, "\x7E"}, {0x2212, "\x81\x7C"}, {0x301C, "\x81\x60"},
}};

// Windows maps these to single bytes iconv treats as invalid (0x80, 0xA0, 0xFD..0xFF).
bool windowsOnly(char16_t unit) { return unit == 0x0080 || (unit >= 0xF8F0 && unit <= 0xF8F3); }
bool windowsOnlyByte(uchar b) { return b == 0x80; }

// The code page 932 bytes of one code point (one or two UTF-16 units), or "?".
void appendCodePoint(const wchar_t* units, int count, QByteArray& out)
{
    if (count == 1) {
        for (const ExtraForm& f : kExtraForms) {
            if (f.unit == units[0]) {
                out.append(f.bytes);
                return;
            }
        }
        if (windowsOnly(char16_t(units[0]))) {
            out.append('?');
            return;
        }
    }
    char bytes[4];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, units, count, bytes, sizeof bytes, nullptr,
                                      &usedDefault);
    if (n > 0 && !usedDefault)
        out.append(bytes, n);
    else
        out.append('?');
}

// The character of bytes[0..length) when they are exactly one valid character.
bool decodeOne(const char* bytes, int length, QString& out)
{
    wchar_t unit;
    if (MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes, length, &unit, 1) != 1)
        return false;
    out.append(QChar(char16_t(unit)));
    return true;
}

}  // namespace

QByteArray toCp932(const QString& text)
{
    QByteArray out;
    const auto* units = reinterpret_cast<const wchar_t*>(text.utf16());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const bool pair = i + 1 < size && QChar::isHighSurrogate(char16_t(units[i]))
                          && QChar::isLowSurrogate(char16_t(units[i + 1]));
        const int count = pair ? 2 : 1;
        if (QChar::isSurrogate(char16_t(units[i])) && !pair)
            out.append('?');  // a lone surrogate
        else
            appendCodePoint(units + i, count, out);
        i += count;
    }
    return out;
}

QString fromCp932(const QByteArray& bytes)
{
    QString out;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const char* at = bytes.constData() + i;
        const bool lead = IsDBCSLeadByteEx(kCp932, BYTE(at[0]));
        if (lead && i + 1 < size && decodeOne(at, 2, out)) {
            i += 2;
            continue;
        }
        // A bad pair, like iconv, costs only its first byte: the next one is read anew.
        if (lead || windowsOnlyByte(uchar(at[0])) || !decodeOne(at, 1, out))
            out.append(QChar(0xFFFD));
        ++i;
    }
    return out;
}
