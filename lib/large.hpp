// large.hpp - memory for the large arrays of the run without a trace (the
// table of lib/need.hpp, the pieces of lib/pieces.hpp), in pages of 2 MB
// where the system has them.  Those arrays are reached all over, a few
// bytes at a time: in pages of 4 KB each page would cost a fault when
// first touched (3,000 of them on the hardest problems known, a tenth of
// their run) and many look-ups a miss in the processor's cache of page
// addresses.  Elsewhere (in a browser, as WebAssembly) the memory is
// the C library's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define HOZZA_LARGE_PAGES 1
#endif

namespace large {

constexpr std::size_t Page = std::size_t{1} << 21;

// bytes from the C library, for std::free, in large pages where they fill
// at least one.
inline void* allocate(std::size_t bytes) {
#ifdef HOZZA_LARGE_PAGES
    if (bytes >= Page) {
        void* memory = std::aligned_alloc(Page, (bytes + Page - 1) / Page * Page);
        if (memory != nullptr) (void)madvise(memory, bytes, MADV_HUGEPAGE);
        return memory;
    }
#endif
    return std::malloc(bytes);
}

// Address space reserved by reserve, for release to take back.
struct Reservation {
    void* start = nullptr;
    std::size_t bytes = 0;
};

// Address space for an array of up to `bytes`, which the system backs only
// where it is touched: its first `inLarge` bytes a large page at a time,
// the rest a small page at a time.  The array starts at `at`.  False where
// the system refuses it (a limit on the address space) or has no such
// thing.
inline bool reserve(std::size_t bytes, std::size_t inLarge, Reservation& reservation, void*& at) {
#ifdef HOZZA_LARGE_PAGES
    const std::size_t mapped = bytes + Page;  // room to start on a large page
    void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) return false;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(memory) + Page - 1) / Page * Page;
    at = reinterpret_cast<void*>(first);
    (void)madvise(at, std::min(inLarge, bytes), MADV_HUGEPAGE);
    reservation = {memory, mapped};
    return true;
#else
    (void)bytes, (void)inLarge, (void)reservation, (void)at;
    return false;
#endif
}

inline void release(const Reservation& reservation) {
#ifdef HOZZA_LARGE_PAGES
    if (reservation.start != nullptr) (void)munmap(reservation.start, reservation.bytes);
#else
    (void)reservation;
#endif
}

}  // namespace large
