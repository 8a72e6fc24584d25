// The LZ77 stream in which LAPDOZER.COM carries its program image, and which
// unpack.asm decodes at start-up. Bits come from bit bytes, most significant
// bit first; each bit byte stands in the stream where the decoder first needs
// one of its bits, and every other byte where the decoder takes it.
//
// A count n (1 to 65535) is an interleaved Elias-gamma code: for each bit of
// n after its leading 1, from the top, a 1 and then that bit; then a 0. So 1
// is "0", 2 is "1 0 0", 3 is "1 1 0", 4 is "1 0 1 0 0".
//
// After a match, and at the start, the next item is
//   1 count bytes       a run of `count` literal bytes, or
//   0 new match         a match at a new distance.
// After a literal run, which no other run follows, it is
//   0 count             `count` bytes from the distance of the last match, or
//   1 new match         a match at a new distance.
// A new match from d (1 to 65280) bytes back is the count (d - 1) / 256 + 1,
// the low byte of -d, then the count (length - 1), for 2 bytes or more. The
// count 256 in place of the distance's ends the stream.
//
// The bytes that the stream carries are the image's but for its near calls
// and jumps, E8 or E9 and a word relative to the next instruction: there the
// word is the target's offset, for the image at ORIGIN, so that calls of one
// function repeat. A scan from the first byte takes every E8 with two bytes
// after it for a call, and goes on after its word; then a scan of the result
// does the same with E9 for the jumps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lz {

inline constexpr size_t MOST_COUNT = 0xFFFF;
inline constexpr size_t MOST_DISTANCE = size_t{255} * 256;
inline constexpr size_t END_HIGH_COUNT = 256;
inline constexpr size_t ORIGIN = 0x100;

// The shortest stream for these bytes that the parse finds; it parses every
// input of at most MOST_COUNT bytes, and throws std::length_error if a longer
// one holds a literal run longer than that.
std::vector<uint8_t> pack(std::span<const uint8_t> bytes);

// What unpack.asm makes of a stream; nullopt for one that reaches before its
// first byte, repeats a distance before any, holds a count or a distance out
// of range, or ends without its end mark.
std::optional<std::vector<uint8_t>> unpack(std::span<const uint8_t> stream);

}  // namespace lz
