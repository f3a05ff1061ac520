/*
 * Computes SHA-1 by running the 80-round compression over each full 64-byte block of the input. It
 * then compresses one or two padded tail blocks that carry the bit length. sha1_hex spells the
 * resulting 20-byte digest in lower-case hex.
 */
#include "core/text/sha1.h"

namespace tovrin {

namespace {

// Shifts here are 1, 5 or 30; n must stay in 1..31, since a shift by 32 is undefined for uint32_t.
constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void compress(std::uint32_t (&h)[5], const std::uint8_t* block) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
        // Message words are read big-endian: the bytes 01 02 03 04 give 0x01020304.
        w[i] = (std::uint32_t{block[4 * i]} << 24) | (std::uint32_t{block[4 * i + 1]} << 16) |
               (std::uint32_t{block[4 * i + 2]} << 8) | block[4 * i + 3];
    }
    for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5a827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ed9eba1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8f1bbcdc;
        } else {
            f = b ^ c ^ d;
            k = 0xca62c1d6;
        }
        // Unsigned 32-bit arithmetic wraps modulo 2^32, as the additions require.
        const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

}  // namespace

std::array<std::uint8_t, 20> sha1(std::string_view bytes) {
    std::uint32_t h[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t full = bytes.size() / 64;
    for (std::size_t i = 0; i < full; ++i) compress(h, data + 64 * i);

    // 128 bytes hold the case where the padding spills into a second block; the zero fill supplies
    // the padding zeros.
    std::uint8_t tail[128] = {};
    const std::size_t rest = bytes.size() % 64;
    for (std::size_t i = 0; i < rest; ++i) tail[i] = data[64 * full + i];
    tail[rest] = 0x80;
    // The 0x80 marker and the 8-byte length need 9 bytes: a rest of 55 fits one block (55 + 9 =
    // 64), while a rest of 56 needs two.
    const std::size_t tail_len = rest < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    // The bit count goes big-endian into the last 8 bytes of the tail: 3 input bytes give 24 bits,
    // so the last byte is 0x18.
    for (int i = 0; i < 8; ++i) tail[tail_len - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    compress(h, tail);
    if (tail_len == 128) compress(h, tail + 64);

    std::array<std::uint8_t, 20> out{};
    for (int i = 0; i < 5; ++i) {
        // Each state word is emitted most significant byte first.
        out[4 * i] = static_cast<std::uint8_t>(h[i] >> 24);
        out[4 * i + 1] = static_cast<std::uint8_t>(h[i] >> 16);
        out[4 * i + 2] = static_cast<std::uint8_t>(h[i] >> 8);
        out[4 * i + 3] = static_cast<std::uint8_t>(h[i]);
    }
    return out;
}

std::string sha1_hex(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(40);
    for (std::uint8_t b : sha1(bytes)) {
        // High nibble first: byte 0xA5 gives "a5".
        hex += DIGITS[b >> 4];
        hex += DIGITS[b & 15];
    }
    return hex;
}

}  // namespace tovrin
