// The class's secrets: the teacher's key and the students' tokens, random
// from the system's source (getrandom), and compared in constant time, so
// that the time an answer takes tells nothing of how much of a guess was
// right; and the short class code that students type.
#pragma once

#include <cstddef>
#include <string>

// bytes random bytes, as 2 * bytes lowercase hex digits.  Throws
// std::runtime_error where the system gives no random bytes.
std::string randomHex(std::size_t bytes);

// A class code of length letters and digits that cannot be taken for one
// another (no 0 and O, no 1, I and L).
std::string classCode(std::size_t length);

// Whether two secrets are the same, in a time that depends on their length
// alone.
bool sameSecret(const std::string& a, const std::string& b);

// The SHA-256 of text in base64, as a Content-Security-Policy names a script
// or a style by its hash.
std::string sha256Base64(const std::string& text);
