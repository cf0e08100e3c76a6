// large.hpp - memory for the large arrays of the run without a trace: the
// table of lib/need.hpp, in pages of 2 MB where the system has them, and the
// pieces of lib/pieces.hpp, an array that grows as they are made.  The
// table is reached all over, a few bytes at a time: in pages of 4 KB each
// page would cost a fault when first touched and many look-ups a miss in
// the processor's cache of page addresses.  Elsewhere (in a browser, as
// WebAssembly) the memory is the C library's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <sys/resource.h>
#define HOZZA_LARGE_PAGES 1
#endif

namespace large {

constexpr std::size_t Page = std::size_t{1} << 21;

// Whether the address space has a limit (ulimit -v): then every byte of it
// counts, and none goes on aligning an array to a large page.
inline bool spaceIsLimited() {
#ifdef HOZZA_LARGE_PAGES
    rlimit limit{};
    return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
#else
    return true;
#endif
}

// bytes from the C library, for std::free, in large pages where they fill
// at least one and the address space has no limit (their alignment takes
// up to a large page more of it).
inline void* allocate(std::size_t bytes) {
#ifdef HOZZA_LARGE_PAGES
    if (bytes >= Page && !spaceIsLimited()) {
        void* memory = std::aligned_alloc(Page, (bytes + Page - 1) / Page * Page);
        if (memory != nullptr) {
            (void)madvise(memory, bytes, MADV_HUGEPAGE);
            return memory;
        }
    }
#endif
    return std::malloc(bytes);
}

// Memory of its own for an array: a mapping of `bytes` (whole pages), or
// null where the system refuses it (a limit on the address space); and the
// same moved to a mapping of `bytes` from one of `had`, which the system does
// without copying, or null (the old one kept).  Elsewhere, always null.
inline void* mapped(std::size_t bytes) {
#ifdef HOZZA_LARGE_PAGES
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
#else
    (void)bytes;
    return nullptr;
#endif
}
inline void* remapped(void* memory, std::size_t had, std::size_t bytes) {
#ifdef HOZZA_LARGE_PAGES
    void* moved = mremap(memory, had, bytes, MREMAP_MAYMOVE);
    return moved == MAP_FAILED ? nullptr : moved;
#else
    (void)memory, (void)had, (void)bytes;
    return nullptr;
#endif
}
inline void unmapped(void* memory, std::size_t bytes) {
#ifdef HOZZA_LARGE_PAGES
    if (memory != nullptr) (void)munmap(memory, bytes);
#else
    (void)memory, (void)bytes;
#endif
}

// An array of numbers that grows as it is filled, its memory doubling each
// time it is short, up to a most that its owner gives.  Small, it is the C
// library's (a mapping would cost a problem of a few rows more than its
// search); past OwnFrom bytes, a mapping of its own, which the system moves
// to its larger place without copying, and hands back whole when the array
// goes, so that the memory the array holds is what has been written.  Where
// the system has no such mappings, or refuses one, the memory stays the C
// library's.
template <class V>
struct Growing {
    V* numbers = nullptr;
    std::size_t size = 0;  // the numbers held
    std::size_t room = 0;  // the numbers there is memory for
    bool mayMap = true;    // false: from the C library, however large
    std::size_t mappedBytes = 0;  // the mapping's size, in whole pages, once it has one

    static constexpr std::size_t OwnFrom = std::size_t{1} << 20;

    Growing() = default;
    Growing(const Growing&) = delete;
    Growing& operator=(const Growing&) = delete;
    ~Growing() { release(); }

    // Gives the memory back, holding no number.
    void release() {
        if (mappedBytes > 0)
            unmapped(numbers, mappedBytes);
        else
            std::free(numbers);
        numbers = nullptr;
        size = room = mappedBytes = 0;
    }

    // Room for `more` numbers after the `size` held, `most` in all at the
    // most: false, with nothing changed, where that is past most or the
    // memory cannot be had.  Where twice the room cannot be had (a limit on
    // the address space), as little more as will do.
    bool makeRoom(std::size_t more, std::size_t most) {
        const std::size_t needed = size + more;
        if (needed <= room) return true;
        if (needed > most) return false;
        for (const std::size_t grown : {std::max<std::size_t>(2 * room, 1024), needed + needed / 16, needed}) {
            if (moveTo(std::min(std::max(grown, needed), most), most)) return true;
        }
        return false;
    }

private:
    // Memory for `want` numbers, those held kept: whole pages of a mapping
    // (room as many as they hold, but never past most; the system counts a
    // mapping in whole pages), or the C library's.
    bool moveTo(std::size_t want, std::size_t most) {
        constexpr std::size_t SmallPage = 4096;
        const std::size_t bytes = (want * sizeof(V) + SmallPage - 1) / SmallPage * SmallPage;
        if (mappedBytes > 0 || (mayMap && bytes >= OwnFrom)) {
            void* memory = mappedBytes > 0 ? remapped(numbers, mappedBytes, bytes) : mapped(bytes);
            if (memory != nullptr) {
                if (mappedBytes == 0 && numbers != nullptr) {  // from the C library's to its own
                    std::memcpy(memory, numbers, size * sizeof(V));
                    std::free(numbers);
                }
                numbers = static_cast<V*>(memory);
                mappedBytes = bytes;
                room = std::min(bytes / sizeof(V), most);
                return true;
            }
            if (mappedBytes > 0) return false;
            mayMap = false;  // refused: the C library's from now on
        }
        void* memory = std::realloc(numbers, want * sizeof(V));
        if (memory == nullptr) return false;
        numbers = static_cast<V*>(memory);
        room = want;
        return true;
    }
};

}  // namespace large
