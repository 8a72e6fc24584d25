#include "runtime/numbers/decimal_conversion.h"

#include "runtime/numbers/powers_of_ten.h"

namespace {

constexpr uint64_t TOP_BIT = 0x8000000000000000;
constexpr uint64_t LOW_32 = 0xFFFFFFFF;

struct Wide {
    uint64_t high;
    uint64_t low;
};

uint64_t multiply_32(uint64_t left, uint64_t right) {
    return static_cast<uint64_t>(static_cast<uint32_t>(left)) * static_cast<uint32_t>(right);
}

// The 128-bit product from four 32 × 32 -> 64-bit partial products, which
// every target multiplies without a library call.
Wide multiply_64(uint64_t left, uint64_t right) {
    uint64_t low_low = multiply_32(left, right);
    uint64_t low_high = multiply_32(left, right >> 32);
    uint64_t high_low = multiply_32(left >> 32, right);
    uint64_t high_high = multiply_32(left >> 32, right >> 32);
    uint64_t middle = (low_low >> 32) + (low_high & LOW_32) + (high_low & LOW_32);
    return {high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
            middle << 32 | (low_low & LOW_32)};
}

// Round to nearest, ties to even, on the bits below `kept`, given as the
// remainder aligned to the top of a 64-bit word.
bool rounds_up(uint64_t kept, uint64_t remainder) {
    return remainder > TOP_BIT || (remainder == TOP_BIT && (kept & 1) != 0);
}

}  // namespace

Extended multiply_extended(Extended left, Extended right) {
    Wide product = multiply_64(left.significand, right.significand);
    // Both factors lie in [1, 2) once scaled, so the product lies in [1, 4).
    int32_t exponent = left.sign_exponent + right.sign_exponent - EXTENDED_BIAS + 1;
    if ((product.high & TOP_BIT) == 0) {
        product.high = product.high << 1 | product.low >> 63;
        product.low <<= 1;
        --exponent;
    }
    if (rounds_up(product.high, product.low) && ++product.high == 0) {
        product.high = TOP_BIT;
        ++exponent;
    }
    return {product.high, static_cast<uint16_t>(exponent)};
}

Extended scale_decimal(uint64_t digits, int16_t exponent) {
    // Normalized by counting the places it lacks, without a branch for each.
    uint32_t lacking = 0;
    for (uint32_t bit = 57; bit <= 63; ++bit) lacking += digits < uint64_t{1} << bit ? 1u : 0u;
    Extended value{digits << lacking, static_cast<uint16_t>(EXTENDED_BIAS + 63 - lacking)};
    bool negative = exponent < 0;
    auto magnitude = static_cast<uint16_t>(negative ? -exponent : exponent);
    for (uint8_t position = 0; magnitude != 0; ++position, magnitude >>= 3) {
        auto digit = static_cast<uint8_t>(magnitude & 7);
        if (digit != 0) value = multiply_extended(value, power_of_ten(negative, position, digit));
    }
    return value;
}

bool reaches_overflow_threshold(Extended value) {
    return value.sign_exponent > OVERFLOW_THRESHOLD.sign_exponent ||
           (value.sign_exponent == OVERFLOW_THRESHOLD.sign_exponent &&
            value.significand >= OVERFLOW_THRESHOLD.significand);
}

uint64_t extended_to_double(Extended value, SubnormalResults rule) {
    // The double's biased exponent for the value's top bit.
    int32_t biased = value.sign_exponent - (EXTENDED_BIAS - 1023);
    if (biased >= 1) {
        // 53 bits stay. Adding them to the exponent field one below lets a
        // rounding carry into 2^53 step the exponent up by itself.
        uint64_t kept = value.significand >> 11;
        if (rounds_up(kept, value.significand << 53)) ++kept;
        return (static_cast<uint64_t>(biased - 1) << 52) + kept;
    }
    // Below 2^-1022: the subnormal grid of 2^-1074 keeps fewer bits. A
    // subnormal that rounds up to 2^52 units is 2^-1022, which is the same
    // bit pattern.
    auto shift = static_cast<uint32_t>(12 - biased);
    if (shift > 64) return 0;
    uint64_t kept = shift == 64 ? 0 : value.significand >> shift;
    if (rule == SubnormalResults::truncated) return kept;
    uint64_t remainder = shift == 64 ? value.significand : value.significand << (64 - shift);
    return rounds_up(kept, remainder) ? kept + 1 : kept;
}
