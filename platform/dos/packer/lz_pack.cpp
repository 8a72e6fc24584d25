#include "platform/dos/packer/lz_pack.h"

namespace lz {

namespace {

constexpr size_t LITERAL_BITS = 1 + 8;
constexpr size_t NEAR_BITS = 2 + 8 + 2;
constexpr size_t FAR_BITS = 2 + 16;
constexpr size_t NO_POSITION = SIZE_MAX;

struct Match {
    size_t length = 0;
    size_t distance = 0;
};

// How many bytes from `at` on, at most `most`, repeat those from `from` on.
size_t match_length(std::span<const uint8_t> bytes, size_t at, size_t from, size_t most) {
    size_t length = 0;
    while (length < most && at + length < bytes.size() && bytes[from + length] == bytes[at + length]) ++length;
    return length;
}

// At every position, the longest near match and the longest far match: any
// shorter length at the same distance is a match too, so that is all the
// parse needs to know of a place.
struct Matches {
    std::vector<Match> near;
    std::vector<Match> far;
};

Matches longest_matches(std::span<const uint8_t> bytes) {
    Matches matches{std::vector<Match>(bytes.size()), std::vector<Match>(bytes.size())};
    for (size_t at = 0; at < bytes.size(); ++at) {
        Match& best = matches.near[at];
        for (size_t distance = 1; distance <= MOST_NEAR_DISTANCE && distance <= at; ++distance) {
            size_t length = match_length(bytes, at, at - distance, MOST_NEAR_LENGTH);
            if (length > best.length) best = {length, distance};
        }
    }
    // Far matches through the earlier positions of the same first three
    // bytes, newest first.
    std::vector<size_t> newest(size_t{1} << 16, NO_POSITION);
    std::vector<size_t> older(bytes.size(), NO_POSITION);
    auto key = [&bytes](size_t at) {
        return static_cast<size_t>((bytes[at] << 8 ^ bytes[at + 1] << 4 ^ bytes[at + 2]) & 0xFFFF);
    };
    for (size_t at = 0; at + LEAST_FAR_LENGTH <= bytes.size(); ++at) {
        Match& best = matches.far[at];
        for (size_t from = newest[key(at)]; from != NO_POSITION && at - from <= MOST_FAR_DISTANCE; from = older[from]) {
            size_t length = match_length(bytes, at, from, MOST_FAR_LENGTH);
            if (length > best.length) best = {length, at - from};
            if (length == MOST_FAR_LENGTH) break;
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

    void near_match(size_t length, size_t distance) {
        flag(false);
        flag(false);
        stream_.push_back(static_cast<uint8_t>(distance - 1));
        size_t code = length - LEAST_NEAR_LENGTH;
        flag((code & 2) != 0);
        flag((code & 1) != 0);
    }

    void far_match(size_t length, size_t distance) {
        far_word(static_cast<uint16_t>((length - LEAST_FAR_LENGTH) << FAR_DISTANCE_BITS | distance));
    }

    std::vector<uint8_t> end() {
        far_word(0);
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

    void far_word(uint16_t value) {
        flag(false);
        flag(true);
        stream_.push_back(static_cast<uint8_t>(value & 0xFF));
        stream_.push_back(static_cast<uint8_t>(value >> 8));
    }

    std::vector<uint8_t> stream_;
    size_t flag_byte_ = 0;
    unsigned flags_left_ = 0;
};

// Reads flag bits and bytes as unpack.asm does; past the end of the stream it
// gives zeros and remembers the failure.
class StreamReader {
public:
    explicit StreamReader(std::span<const uint8_t> stream) : stream_(stream) {}

    bool failed() const { return failed_; }

    bool flag() {
        if (flags_left_ == 0) {
            flags_ = byte();
            flags_left_ = 8;
        }
        --flags_left_;
        return (flags_ >> flags_left_ & 1) != 0;
    }

    uint8_t byte() {
        if (at_ == stream_.size()) {
            failed_ = true;
            return 0;
        }
        return stream_[at_++];
    }

private:
    std::span<const uint8_t> stream_;
    size_t at_ = 0;
    uint8_t flags_ = 0;
    unsigned flags_left_ = 0;
    bool failed_ = false;
};

enum class Item : uint8_t { literal, near_match, far_match };

struct Choice {
    Item item = Item::literal;
    size_t length = 1;
};

}  // namespace

std::vector<uint8_t> pack(std::span<const uint8_t> bytes) {
    Matches matches = longest_matches(bytes);
    // Backwards: the fewest bits from each position to the end, and the item
    // that starts the best way there.
    size_t count = bytes.size();
    std::vector<size_t> bits(count + 1, 0);
    std::vector<Choice> choices(count + 1);
    for (size_t at = count; at-- != 0;) {
        bits[at] = LITERAL_BITS + bits[at + 1];
        auto consider = [&](Item item, size_t least, const Match& match, size_t item_bits) {
            for (size_t length = least; length <= match.length; ++length) {
                if (item_bits + bits[at + length] < bits[at]) {
                    bits[at] = item_bits + bits[at + length];
                    choices[at] = {item, length};
                }
            }
        };
        consider(Item::near_match, LEAST_NEAR_LENGTH, matches.near[at], NEAR_BITS);
        consider(Item::far_match, LEAST_FAR_LENGTH, matches.far[at], FAR_BITS);
    }
    StreamWriter writer;
    for (size_t at = 0; at < count; at += choices[at].length) {
        switch (choices[at].item) {
        case Item::literal: writer.literal(bytes[at]); break;
        case Item::near_match: writer.near_match(choices[at].length, matches.near[at].distance); break;
        case Item::far_match: writer.far_match(choices[at].length, matches.far[at].distance); break;
        }
    }
    return writer.end();
}

std::optional<std::vector<uint8_t>> unpack(std::span<const uint8_t> stream) {
    StreamReader reader(stream);
    std::vector<uint8_t> bytes;
    for (;;) {
        size_t length = 0;
        size_t distance = 0;
        if (reader.flag()) {
            bytes.push_back(reader.byte());
        } else if (!reader.flag()) {
            distance = reader.byte() + size_t{1};
            size_t high = reader.flag() ? 2 : 0;
            length = LEAST_NEAR_LENGTH + high + (reader.flag() ? 1 : 0);
        } else {
            uint8_t low = reader.byte();
            auto word = static_cast<uint16_t>(low | reader.byte() << 8);
            if (word == 0 && !reader.failed()) return bytes;
            distance = word & MOST_FAR_DISTANCE;
            length = (word >> FAR_DISTANCE_BITS) + LEAST_FAR_LENGTH;
        }
        if (reader.failed() || (length != 0 && (distance == 0 || distance > bytes.size()))) return std::nullopt;
        for (size_t copied = 0; copied < length; ++copied) bytes.push_back(bytes[bytes.size() - distance]);
    }
}

}  // namespace lz
