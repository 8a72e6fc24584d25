// The LZ77 stream in which LAPDOZER.COM carries its program image, and which
// unpack.asm decodes at start-up. Flag bits, taken from flag bytes most
// significant bit first, tell the items apart, and each flag byte stands in
// the stream where the decoder first needs one of its bits:
//   0 byte           a literal byte;
//   1 0 G byte G     a match at a new distance: the high byte of
//                    (distance - 1) plus 1 as G, its low byte, then
//                    (length - 1) as G; 1 to 65535 back, 2 or more bytes.
//                    The distance 65536 (high 255, low 255) ends the stream;
//   1 1 G            a match at the distance of the last match, length as G.
// G is a number of 1 or more in flag bits: after its leading 1, each further
// bit comes behind a 1, and a 0 ends it (1 is "0", 2 is "1 0 0", 5 is
// "1 0 1 1 0").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lz {

inline constexpr size_t MOST_DISTANCE = 65535;
inline constexpr size_t LEAST_LENGTH = 2;

// A short stream for these bytes: the cheapest parse that the matches found
// allow, with the distance of the last match carried along.
std::vector<uint8_t> pack(std::span<const uint8_t> bytes);

// What unpack.asm makes of a stream; nullopt for one that reaches before its
// first byte, that repeats a distance before any match, or that ends without
// its end mark.
std::optional<std::vector<uint8_t>> unpack(std::span<const uint8_t> stream);

}  // namespace lz
