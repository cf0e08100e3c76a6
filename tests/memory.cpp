// The memory of the run without a trace: the array its pieces grow in
// (lib/large.hpp), both ways it can have its memory, and the program under
// a limit on its address space (ulimit -v), where the table, the marking of
// the sets that end at their optimum and the pieces get less memory than
// they would take, or none: the result must be the one the program gives
// without a limit, only later.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/large.hpp"
#include "runner.hpp"

namespace {

// The array grows number by number, a few at a time, as the pieces make it
// grow; each number written stays; past its most it refuses, and changes
// nothing.  From the C library and then, past a megabyte, in its own
// mapping; and from the C library alone, as where no mapping is had.
TEST(Growing, HoldsWhatItIsGivenUpToItsMost) {
    for (const bool mapping : {true, false}) {
        large::Growing<std::int32_t> array;
        array.mayMap = mapping;
        constexpr std::size_t most = 300000;
        std::int32_t next = 0;
        for (std::size_t more = 5; array.size + more <= most; more = more == 5 ? 4 : 5) {
            ASSERT_TRUE(array.makeRoom(more, most)) << array.size;
            ASSERT_GE(array.room, array.size + more) << array.size << (mapping ? "" : " (C library)");
            ASSERT_LE(array.room, most);
            for (std::size_t n = 0; n < more; ++n) array.numbers[array.size++] = next++;
        }
        ASSERT_FALSE(array.makeRoom(most - array.size + 1, most));
        ASSERT_EQ(array.mappedBytes > 0, mapping);
        for (std::size_t n = 0; n < array.size; ++n)
            ASSERT_EQ(array.numbers[n], static_cast<std::int32_t>(n)) << n << (mapping ? "" : " (C library)");
        array.release();
        ASSERT_EQ(array.numbers, nullptr);
        ASSERT_TRUE(array.makeRoom(1, most));  // and it grows again
    }
}

// A limit on the address space holds for the sanitizers' shadow memory too,
// far past any of these: only a build without them runs the program so.
#ifndef HOZZA_SANITIZED
// The slowest problems known, bench/slowest-*.txt, under limits from one
// that refuses nothing the run asks for down to one that leaves the table
// and little else: the same result as without a limit.
TEST(AddressSpace, ALimitChangesNoResult) {
    for (const char* name : {"slowest-chain", "slowest-pieces"}) {
        const std::string file = std::string(HOZZA_SOURCE) + "/bench/" + name + ".txt";
        const Outcome free = runTool(HOZZA_PROGRAM, {"-q", file}, "", {}, patience);
        ASSERT_EQ(free.status, 0) << name << "\n" << free.err;
        for (const int kib : {300000, 24000, 16000, 12000, 10000}) {
            const std::string limited = "ulimit -v " + std::to_string(kib) + " && exec \"$0\" -q \"$1\"";
            const Outcome run = runTool("sh", {"-c", limited, HOZZA_PROGRAM, file}, "", {}, patience);
            EXPECT_EQ(run.status, 0) << name << " under " << kib << " KiB\n" << run.err;
            EXPECT_EQ(run.out, free.out) << name << " under " << kib << " KiB";
        }
    }
}
#endif

}  // namespace
