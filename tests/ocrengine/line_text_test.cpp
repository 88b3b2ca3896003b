#include "ocrengine/LineText.h"

#include <gtest/gtest.h>

namespace {

TEST(LineText, BlanksBetweenCjkGoOthersCollapse)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"シャ ッ タ ー\n", "シャッター"},
        {"平面図 S=1/100\n\n", "平面図 S=1/100"},
        {"  W900   H2100 ", "W900 H2100"},
        {"階 段\t室", "階段室"},
        {"ＧＬ ＋ 1200", "ＧＬ＋ 1200"},        // full-width forms count as CJK
        {"外壁 : ALC", "外壁 : ALC"},              // ASCII colon is not CJK
        {"寝室\u3000洋室", "寝室洋室"},            // ideographic space
        {"", ""},
        {" \n ", ""},
        {"A\xFF" "B", "AB"},                         // a stray byte is dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleanLineText(c.in), c.out) << c.in;
}

TEST(LineText, LettersDrawnLikeLatinOnesAreLatinUnlessGreekOrCyrillicStandsBeside)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"WС", "WC"},                                  // Cyrillic Es
        {"Νο.12", "No.12"},                             // Greek Nu and omicron
        {"30ｍｍ以上", "30mm以上"},                      // full-width m after figures
        {"ＧＬ＋１２００", "ＧＬ＋１２００"},              // full width throughout stays
        {"φ100 Σ=3 Ωm", "φ100 Σ=3 Ωm"},                 // symbols without a Latin twin stay
        {"会議室Α", "会議室A"},                          // a Greek Alpha after kanji
        {"Ρ値", "P値"},                                  // a Greek Rho alone
        {"ΓΑΜΜΑ線 Ωβ", "ΓΑΜΜΑ線 Ωβ"},                  // Greek lettering beside keeps its twins
        {"ПРОЕКТ", "ПРОЕКТ"},                           // a Cyrillic word stays whole
        {"ｍ３", "ｍ３"},                                 // full width with no Latin beside stays
        {"壁 Т=12", "壁 T=12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleanLineText(c.in), c.out) << c.in;
}

TEST(LineText, MarksAloneAreGraphics)
{
    for (const char* graphics : {"()", "／／／", "ーー", "< へ", "O 〇", "o", "|", "._,", "=~ ~~ ~~", "O »", "▽", "△ ＝"})
        EXPECT_TRUE(looksLikeGraphics(graphics)) << graphics;
    for (const char* text : {"", " ", "0", "1", "(A)", "ー1", "φ", "GL-", "一階", "・A", "OK", "S=1/100", "▽GL", "=1"})
        EXPECT_FALSE(looksLikeGraphics(text)) << text;
}

}  // namespace
