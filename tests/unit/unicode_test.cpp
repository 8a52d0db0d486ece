/*
 * Tests the UTF-8 text helpers: lower-casing with mappings that change length, comparison through
 * case folding, trimming and blank checks for Unicode white space, and validation with repair.
 * Each case compares exact output bytes, so invalid input is pinned down as closely as valid text.
 */
#include <gtest/gtest.h>

#include "core/unicode.h"

namespace duzarer::testing {
namespace {

TEST(Unicode, LowerCasingUsesTheFullMapping) {
    EXPECT_EQ(to_lower("ABC def"), "abc def");
    EXPECT_EQ(to_lower("ÜBER"), "über");
    EXPECT_EQ(to_lower("ΟΔΟΣ"), "οδος");    // final sigma
    EXPECT_EQ(to_lower("İ"), "i\xCC\x87");  // dotted capital I becomes two code points
    // An invalid byte is not copied through: the result is still valid UTF-8.
    EXPECT_EQ(to_lower("bad\xFF"), "bad\xEF\xBF\xBD");
}

TEST(Unicode, CaseFoldingComparesBeyondLowerCase) {
    // Folding turns the sharp s into two letters, so strings of different lengths can still
    // compare equal.
    EXPECT_TRUE(case_fold_equals("Straße", "STRASSE"));
    EXPECT_TRUE(case_fold_equals("Physics", "pHYSICS"));
    EXPECT_FALSE(case_fold_equals("Physics", "Physic"));
}

TEST(Unicode, TrimRemovesUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(trim("  a b \t\n"), "a b");
    EXPECT_EQ(trim("\xE2\x80\x83"
                   "a\xC2\xA0"),
              "a");  // em space, no-break space
    EXPECT_EQ(trim("\xE2\x80\x8B"
                   "a"),
              "\xE2\x80\x8B"
              "a");  // zero-width space is not white space
    // Invalid bytes at either end are not white space, so nothing is removed.
    EXPECT_EQ(trim("\xFF x \xFF"), "\xFF x \xFF");
    EXPECT_TRUE(is_blank(" \u3000 "));
    EXPECT_FALSE(is_blank(" x "));
}

TEST(Unicode, ValidUtf8) {
    EXPECT_TRUE(is_valid_utf8("café 😀"));
    EXPECT_FALSE(is_valid_utf8("\xC3\x28"));
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // a surrogate
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));      // an overlong slash
    const std::string ascii(40, 'a');  // long runs are checked in blocks
    // Sequences at the edges of the allowed ranges are tested alone and wrapped in 40-byte ASCII
    // runs, so a block-wise scan meets them mid-buffer and at the end.
    for (const std::string valid : {"\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xE0\xA0\x80", "\xF0\x90\x80\x80",
                                    "\xED\x9F\xBF", "\xC2\x80"}) {
        EXPECT_TRUE(is_valid_utf8(valid));
        EXPECT_TRUE(is_valid_utf8(ascii + valid + ascii));
    }
    for (const std::string invalid : {"\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
                                      "\xC1\xBF", "\x80", "\xE2\x82", "\xF0\x9F\x98", "\xE2\x28\xA1", "\xFF"}) {
        EXPECT_FALSE(is_valid_utf8(invalid));
        EXPECT_FALSE(is_valid_utf8(ascii + invalid));
        EXPECT_FALSE(is_valid_utf8(ascii + invalid + ascii));
    }
    EXPECT_EQ(to_valid_utf8("a\xFF"
                            "b"),
              "a\xEF\xBF\xBD"
              "b");
}

}  // namespace
}  // namespace duzarer::testing
