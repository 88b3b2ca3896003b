#include "output/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, RoundTripsJapaneseAndSubstitutesTheRest) {
    struct Case { QString text; QByteArray cp932; };
    const Case cases[] = {
        {"ABC", "ABC"},
        {QString::fromUtf8("平面図"), "\x95\xbd\x96\xca\x90\x7d"},
        {QString::fromUtf8("\u2460"), "\x87\x40"},
        {QString::fromUtf8("a\u00e9b"), "a?b"},
        {QString::fromUtf8("\U0001F600x"), "?x"},  // one "?" per code point
        {QString(QChar(0xD800)) + "y", "?y"},      // a lone surrogate
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toCp932(c.text), c.cp932) << c.text.toStdString();
    }
    EXPECT_EQ(fromCp932("\x95\xbd\x96\xca\x90\x7d"), QString::fromUtf8("平面図"));
    EXPECT_EQ(fromCp932("A\xff" "B"), QString::fromUtf8("A\uFFFDB"));
}

// Where code page 932 tables differ between vendors: the JIS forms glibc also
// accepts, Windows' private single bytes, the IBM extensions and user area.
// Both builds must write and read these the same way.
TEST(CodePage, VendorDifferencesResolveAsGlibcDoes) {
    struct Case { QString text; QByteArray cp932; };
    const Case encoded[] = {
        {QString(QChar(0x301C)), "\x81\x60"},  // WAVE DASH as FULLWIDTH TILDE
        {QString(QChar(0x2212)), "\x81\x7C"},  // MINUS SIGN as FULLWIDTH HYPHEN-MINUS
        {QString(QChar(0x00A5)), "\x5C"},
        {QString(QChar(0x00AC)), "\x81\xCA"},
        {QString(QChar(0x2170)), "\xFA\x40"},  // small roman numeral one: the IBM row
        {QString(QChar(0x0080)), "?"},
        {QString(QChar(0xF8F0)), "?"},
        {QString(QChar(0xDC00)) + QChar(0xD800), "??"},  // surrogates in the wrong order
    };
    for (const auto& c : encoded)
        EXPECT_EQ(toCp932(c.text), c.cp932) << std::hex << int(c.text.at(0).unicode());

    struct Bytes { QByteArray cp932; QString text; };
    const Bytes decoded[] = {
        {"\x80", QString(QChar(0xFFFD))},
        {"\xA0\xFD", QString(2, QChar(0xFFFD))},
        {"\x81\x20", QString(QChar(0xFFFD)) + ' '},  // a bad pair costs its first byte only
        {"A\x81", QString("A") + QChar(0xFFFD)},     // cut after a lead byte
        {"\xFA\x40", QString(QChar(0x2170))},
        {"\xF0\x40", QString(QChar(0xE000))},        // user-defined area
        {"\x5C\x7E", QStringLiteral("\\~")},
        {"\x81\x60", QString(QChar(0xFF5E))},
    };
    for (const auto& b : decoded)
        EXPECT_EQ(fromCp932(b.cp932), b.text) << b.cp932.toHex().toStdString();
}
