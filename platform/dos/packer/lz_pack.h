// The LZ77 stream in which LAPDOZER.COM carries its program image, and which
// unpack.S decodes at start-up. Items follow one another, each announced by
// a flag bit, taken from flag bytes most significant bit first: 1 is a
// literal byte, 0 a match, one little-endian word (length - 3) << 13 |
// distance that repeats `length` bytes (3 to 10) from `distance` bytes back
// (1 to 8191). A match word of 0 ends the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lz {

inline constexpr unsigned DISTANCE_BITS = 13;
inline constexpr size_t MOST_DISTANCE = (size_t{1} << DISTANCE_BITS) - 1;
inline constexpr size_t LEAST_LENGTH = 3;
inline constexpr size_t MOST_LENGTH = LEAST_LENGTH + 7;

// The shortest stream for these bytes.
std::vector<uint8_t> pack(std::span<const uint8_t> bytes);

// What unpack.S makes of a stream; nullopt for one that reaches before its
// first byte, or that ends without its end mark.
std::optional<std::vector<uint8_t>> unpack(std::span<const uint8_t> stream);

}  // namespace lz
