// embedded.hpp - the files that the build embeds in a program as character
// arrays (page/build/embed.cmake): HOZZA_EMBEDDED(name) declares one, and
// embedded() gives its text.
#pragma once

#include <cstddef>
#include <string>

#define HOZZA_EMBEDDED(name)               \
    extern const unsigned char name[];     \
    extern const std::size_t name##Size;

inline std::string embedded(const unsigned char* bytes, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes), size);
}
