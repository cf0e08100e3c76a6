// The tour reader (tour.hpp) for the page, built for WebAssembly on its own
// (page/build/wasm.cmake) so that the page reads the text of its address
// with the companion's own code: page/tour.js writes the text into
// tourInput's room, calls tourRead, and reads the JSON it returns:
//   {"stops":[...],"title":...}  as tourJson and tourTitleJson write them, or
//   {"error":"line 3: expected ..."}  the refusal, as --tour words it
// but without a file's name.
#include "tour.hpp"

#include <cstddef>
#include <string>

namespace {

std::string input, output;

}  // namespace

extern "C" {

// Room for a text of size bytes, for the page to write into.
char* tourInput(std::size_t size) {
    input.assign(size, '\0');
    return input.data();
}

// Reads the text written into tourInput's room; returns the JSON, of
// tourOutputSize() bytes.
const char* tourRead() {
    try {
        std::string title;
        const std::vector<Stop> stops = readTour(input, "", &title);
        output = "{\"stops\":" + tourJson(stops) + ",\"title\":" + tourTitleJson(title) + "}";
    } catch (const TourRefusal& refusal) {
        // A message is UTF-8 text of the tour's own; only its quotes and
        // backslashes, and no control character, need escaping in JSON.
        std::string message;
        for (char c : refusal.message) {
            if (c == '"' || c == '\\') message += '\\';
            message += c;
        }
        output = "{\"error\":\"" + message + "\"}";
    }
    return output.c_str();
}

std::size_t tourOutputSize() { return output.size(); }

}
