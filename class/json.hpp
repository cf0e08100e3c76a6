// JSON for the class's requests and answers.  A request's body is read by
// SQLite's own JSON functions (json_valid, json_type, json_extract,
// json_each), on a connection to an in-memory database of each thread's
// own: no parser of ours.  What the server writes is built here, every
// string through jsonText() (lib/json_text.hpp).
#pragma once

#include "lib/json_text.hpp"

#include <string>
#include <vector>

// Whether text is UTF-8 (no overlong form, no surrogate, nothing above
// U+10FFFF).
bool isUtf8(const std::string& text);

struct JsonField {
    enum Kind { Missing, Null, False, True, Integer, Real, Text, Array, Object };
    Kind kind = Missing;
    long long integer = 0;
    std::string text;  // a string's value; an array's or an object's JSON
};

// Whether text is one JSON object (with anything inside it).
bool isJsonObject(const std::string& text);

// The member at path ("$.name", "$.answers") of json, which isJsonObject.
JsonField jsonField(const std::string& json, const std::string& path);

// The JSON of each element of the array at path, at most `most` + 1 of
// them (so that a caller can tell that there are more than it takes).
std::vector<std::string> jsonElements(const std::string& json, const std::string& path, std::size_t most);
