// json_text.hpp - text as a JSON string that can stand inside a page's
// script element: besides the quote, the backslash and the control
// characters (DEL too), <, > and & are escaped, so that nothing in it can
// end the element or read as markup.  The tours in the page's data
// (fa/tour.cpp) and all that the class's server writes (class/json.cpp)
// are so written.
#pragma once

#include <cstdio>
#include <string>

inline std::string jsonText(const std::string& text) {
    std::string json = "\"";
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", b);
            json += escape;
        } else {
            json += c;
        }
    }
    return json + "\"";
}
