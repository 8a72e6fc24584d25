#include "platform/dos/packer/lz_pack.h"

namespace lz {

namespace {

constexpr size_t LITERAL_BITS = 1 + 8;
constexpr size_t MATCH_BITS = 1 + 16;
constexpr size_t NO_POSITION = SIZE_MAX;

// The longest earlier match at every position, nearest first among equals:
// any shorter length at the same distance is a match too, so that is all
// the parse needs to know.
struct Match {
    size_t length = 0;
    size_t distance = 0;
};

std::vector<Match> longest_matches(std::span<const uint8_t> bytes) {
    std::vector<Match> matches(bytes.size());
    // Earlier positions by their first three bytes, newest first.
    std::vector<size_t> newest(size_t{1} << 16, NO_POSITION);
    std::vector<size_t> older(bytes.size(), NO_POSITION);
    auto key = [&bytes](size_t at) {
        return static_cast<size_t>((bytes[at] << 8 ^ bytes[at + 1] << 4 ^ bytes[at + 2]) & 0xFFFF);
    };
    for (size_t at = 0; at + LEAST_LENGTH <= bytes.size(); ++at) {
        Match& best = matches[at];
        for (size_t from = newest[key(at)]; from != NO_POSITION && at - from <= MOST_DISTANCE; from = older[from]) {
            size_t length = 0;
            while (length < MOST_LENGTH && at + length < bytes.size() && bytes[from + length] == bytes[at + length])
                ++length;
            if (length > best.length) best = {length, at - from};
            if (length == MOST_LENGTH) break;
        }
        older[at] = newest[key(at)];
        newest[key(at)] = at;
    }
    return matches;
}

class StreamWriter {
public:
    void literal(uint8_t byte) {
        flag(true);
        stream_.push_back(byte);
    }

    void match(size_t length, size_t distance) {
        flag(false);
        word(static_cast<uint16_t>((length - LEAST_LENGTH) << DISTANCE_BITS | distance));
    }

    std::vector<uint8_t> end() {
        flag(false);
        word(0);
        return std::move(stream_);
    }

private:
    void flag(bool set) {
        if (flags_left_ == 0) {
            flag_byte_ = stream_.size();
            stream_.push_back(0);
            flags_left_ = 8;
        }
        --flags_left_;
        if (set) stream_[flag_byte_] = static_cast<uint8_t>(stream_[flag_byte_] | 1u << flags_left_);
    }

    void word(uint16_t value) {
        stream_.push_back(static_cast<uint8_t>(value & 0xFF));
        stream_.push_back(static_cast<uint8_t>(value >> 8));
    }

    std::vector<uint8_t> stream_;
    size_t flag_byte_ = 0;
    unsigned flags_left_ = 0;
};

}  // namespace

std::vector<uint8_t> pack(std::span<const uint8_t> bytes) {
    std::vector<Match> matches = longest_matches(bytes);
    // Backwards: the fewest bits from each position to the end, and the
    // length of the item that starts the best way there (1: a literal).
    size_t count = bytes.size();
    std::vector<size_t> bits(count + 1, 0);
    std::vector<size_t> taken(count + 1, 1);
    for (size_t at = count; at-- != 0;) {
        bits[at] = LITERAL_BITS + bits[at + 1];
        for (size_t length = LEAST_LENGTH; length <= matches[at].length; ++length) {
            if (MATCH_BITS + bits[at + length] < bits[at]) {
                bits[at] = MATCH_BITS + bits[at + length];
                taken[at] = length;
            }
        }
    }
    StreamWriter writer;
    for (size_t at = 0; at < count; at += taken[at]) {
        if (taken[at] == 1)
            writer.literal(bytes[at]);
        else
            writer.match(taken[at], matches[at].distance);
    }
    return writer.end();
}

std::optional<std::vector<uint8_t>> unpack(std::span<const uint8_t> stream) {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    uint8_t flags = 0;
    unsigned flags_left = 0;
    for (;;) {
        if (flags_left == 0) {
            if (at == stream.size()) return std::nullopt;
            flags = stream[at++];
            flags_left = 8;
        }
        --flags_left;
        if ((flags >> flags_left & 1) != 0) {
            if (at == stream.size()) return std::nullopt;
            bytes.push_back(stream[at++]);
            continue;
        }
        if (stream.size() - at < 2) return std::nullopt;
        auto word = static_cast<uint16_t>(stream[at] | stream[at + 1] << 8);
        at += 2;
        if (word == 0) return bytes;
        size_t distance = word & MOST_DISTANCE;
        size_t length = (word >> DISTANCE_BITS) + LEAST_LENGTH;
        if (distance == 0 || distance > bytes.size()) return std::nullopt;
        for (size_t copied = 0; copied < length; ++copied) bytes.push_back(bytes[bytes.size() - distance]);
    }
}

}  // namespace lz
