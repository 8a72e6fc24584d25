// The LZ77 stream in which LAPDOZER.COM carries its program image, and which
// unpack.asm decodes at start-up. Flag bits, taken from flag bytes most
// significant bit first, tell the items apart, and each flag byte stands in
// the stream where the decoder first needs one of its bits:
//   1            a literal byte follows;
//   0 0 byte b1 b2   a near match: (distance - 1) in the byte, 1 to 256 back,
//                and (length - 2) in the two flag bits, 2 to 5 bytes;
//   0 1 word     a far match: one little-endian word (length - 3) << 13 |
//                distance, 3 to 10 bytes from 1 to 8191 back. The word 0
//                ends the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lz {

inline constexpr size_t MOST_NEAR_DISTANCE = 256;
inline constexpr size_t LEAST_NEAR_LENGTH = 2;
inline constexpr size_t MOST_NEAR_LENGTH = LEAST_NEAR_LENGTH + 3;
inline constexpr unsigned FAR_DISTANCE_BITS = 13;
inline constexpr size_t MOST_FAR_DISTANCE = (size_t{1} << FAR_DISTANCE_BITS) - 1;
inline constexpr size_t LEAST_FAR_LENGTH = 3;
inline constexpr size_t MOST_FAR_LENGTH = LEAST_FAR_LENGTH + 7;

// The shortest stream for these bytes.
std::vector<uint8_t> pack(std::span<const uint8_t> bytes);

// What unpack.asm makes of a stream; nullopt for one that reaches before its
// first byte, or that ends without its end mark.
std::optional<std::vector<uint8_t>> unpack(std::span<const uint8_t> stream);

}  // namespace lz
