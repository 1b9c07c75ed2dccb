#pragma once
// Looking for line breaks and the like eight bytes at a time: received text is scanned at the rate it arrives.

#include <cstdint>
#include <cstring>

namespace trelvo {

// The first byte at or after p equal to a, b or c, else end. A byte of a word equal to x leaves a zero byte in the
// word xor x repeated, and (v - 0x01..01) & ~v & 0x80..80 is non-zero exactly when v holds a zero byte.
inline const char* FindFirstOf(const char* p, const char* const end, char a, char b, char c) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const auto hasZeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    const auto repeated = [](char x) { return kOnes * static_cast<unsigned char>(x); };
    const std::uint64_t wa = repeated(a), wb = repeated(b), wc = repeated(c);
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (hasZeroByte(w ^ wa) | hasZeroByte(w ^ wb) | hasZeroByte(w ^ wc)) break;
        p += 8;
    }
    while (p < end && *p != a && *p != b && *p != c)
        ++p;
    return p;
}

} // namespace trelvo
