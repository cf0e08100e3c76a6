// utf8.hpp - reading UTF-8 strictly, one character at a time: the tour
// reader refuses what is not UTF-8, and the grader shows such bytes as
// escapes.  Strict as the standard is: a character in its shortest form
// only, no surrogate, nothing past U+10FFFF, so that no two byte sequences
// read as the same text (C0 80 is not NUL, ED A0 80 is not a character).
#pragma once

#include <cstddef>
#include <string_view>

namespace utf8 {

// The length in bytes of the character that starts text at at, with its
// code point; 0 where the bytes there are not UTF-8 (a continuation byte
// out of place, a sequence cut short, an overlong form, a surrogate, or a
// code point past U+10FFFF).
inline std::size_t next(std::string_view text, std::size_t at, char32_t& code) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char b = byte(0);
    if (b < 0x80) {
        code = b;
        return 1;
    }
    std::size_t length = 0;
    char32_t least = 0;  // the lowest code point that needs this many bytes
    if (b >= 0xc2 && b <= 0xdf) length = 2, least = 0x80, code = b & 0x1f;
    else if (b >= 0xe0 && b <= 0xef) length = 3, least = 0x800, code = b & 0x0f;
    else if (b >= 0xf0 && b <= 0xf4) length = 4, least = 0x10000, code = b & 0x07;
    else return 0;
    if (text.size() - at < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xc0) != 0x80) return 0;
        code = code << 6 | (byte(k) & 0x3f);
    }
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return length;
}

}  // namespace utf8
