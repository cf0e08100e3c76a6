// hozza-test-inputs [COUNT [SEED]]: writes the inputs of the table of bad
// inputs and COUNT random problems of the property test's kinds (from SEED),
// one per line as NAME, a tab and the input's bytes in hex, for the tests
// that hold the program built for WebAssembly to the native one
// (tests/page/wasm.test.mjs).
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bad_inputs.hpp"
#include "problems.hpp"

namespace {

void put(const std::string& name, const std::string& input) {
    std::string line = name + "\t";
    for (unsigned char c : input) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", c);
        line += hex;
    }
    std::puts(line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20261222;
    for (const badinput::BadInput& bad : badinput::badInputs) put(std::string("bad/") + bad.name, bad.input);
    std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
    for (long k = 0; k < count; ++k) {
        const problems::Kind& kind = problems::kinds[k % std::size(problems::kinds)];
        put("random/" + std::to_string(k) + " (" + kind.name + ")", problems::inputOf(problems::randomProblem(rng, kind)));
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
