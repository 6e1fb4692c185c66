// SHA-1 (FIPS 180-4), one pass over bytes held in memory.
#include "sha1.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace fastread {

namespace {

// Called here only with n of 1, 5 and 30, so neither shift reaches 32 bits.
constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Folds one 64-byte block into the five-word state `h`; sha1_hex calls it once per full block and
// then for the padded tail.
void compress(std::array<std::uint32_t, 5>& h, const unsigned char* block) {
    std::uint32_t w[80];
    // The block's sixteen words are read big-endian, first byte most significant.
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<std::uint32_t>(block[4 * i]) << 24 | static_cast<std::uint32_t>(block[4 * i + 1]) << 16 |
               static_cast<std::uint32_t>(block[4 * i + 2]) << 8 | static_cast<std::uint32_t>(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        // Eighty steps in four runs of twenty, each run with its own mixing function and constant.
        if (i < 20) f = (b & c) | (~b & d), k = 0x5A827999;
        else if (i < 40) f = b ^ c ^ d, k = 0x6ED9EBA1;
        else if (i < 60) f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
        else f = b ^ c ^ d, k = 0xCA62C1D6;
        const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
        e = d, d = c, c = rotl(b, 30), b = a, a = t;
    }
    // The working words are added back into the state, which carries over to the next block.
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
}

}  // namespace

std::string sha1_hex(std::string_view data) {
    std::array<std::uint32_t, 5> h = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t n = data.size();
    std::size_t at = 0;
    // `at` never passes `n`, so `n - at` cannot wrap; full blocks are compressed straight from the
    // input.
    for (; n - at >= 64; at += 64) compress(h, bytes + at);

    // The tail, a 0x80 byte, zeros, and the length in bits (big-endian) end
    // in one or two more blocks.
    unsigned char tail[128] = {};
    const std::size_t rest = n - at;
    if (rest) std::memcpy(tail, bytes + at, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and the eight length bytes must fit after the tail: with 55 bytes left, 55 + 1
    // + 8 = 64 fits in one block; with 56, 65 > 64 needs two.
    const std::size_t blocks = rest + 1 + 8 > 64 ? 2 : 1;
    const std::uint64_t bits = static_cast<std::uint64_t>(n) * 8;
    // Byte i from the end of the last block gets bits >> 8i, so the length is stored most
    // significant byte first.
    for (int i = 0; i < 8; ++i) tail[blocks * 64 - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    for (std::size_t b = 0; b < blocks; ++b) compress(h, tail + 64 * b);

    static constexpr char hex[] = "0123456789abcdef";
    std::string out(40, '0');
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 8; ++j) out[static_cast<std::size_t>(8 * i + j)] = hex[(h[static_cast<std::size_t>(i)] >> (28 - 4 * j)) & 0xF];
    return out;
}

}  // namespace fastread
