#pragma once
// Looking for line breaks and the like many bytes at a time: received text is scanned at the rate it arrives.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace trelvo {

// FindFirstOf eight bytes at a time, on any processor. A byte of a word equal to x leaves a zero byte in the word
// xor x repeated, and (v - 0x01..01) & ~v & 0x80..80 is non-zero exactly when v holds a zero byte.
inline const char* FindFirstOfByWords(const char* p, const char* const end, char a, char b, char c) {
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

// The first byte at or after p equal to a, b or c, else end.
inline const char* FindFirstOf(const char* p, const char* const end, char a, char b, char c) {
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
    while (end - p >= 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, va), _mm_cmpeq_epi8(w, vb)),
                                         _mm_cmpeq_epi8(w, vc));
        if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask != 0)
            return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    return FindFirstOfByWords(p, end, a, b, c);
}

} // namespace trelvo
