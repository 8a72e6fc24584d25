#include "platform/dos/packer/lz_pack.h"

#include <algorithm>
#include <bit>

namespace lz {

namespace {

constexpr size_t LITERAL_BITS = 1 + 8;
constexpr size_t NO_POSITION = SIZE_MAX;
// The end mark: a new distance whose high byte plus 1 is 256 and whose low
// byte is 255, which makes the distance 65536.
constexpr size_t END_HIGH = 256;
constexpr uint8_t END_LOW = 0xFF;
// The parse keeps, at every position, the cheapest ways there with as many
// different last distances; the earlier positions that a match is looked
// for in; and the lengths it tries of each match besides the longest.
constexpr size_t STATES_KEPT = 8;
constexpr size_t MOST_CANDIDATES = 1024;
constexpr size_t MOST_SHORTER_LENGTH = 64;

size_t number_bits(size_t value) { return 2 * static_cast<size_t>(std::bit_width(value)) - 1; }

size_t new_distance_bits(size_t distance, size_t length) {
    return 2 + number_bits(((distance - 1) >> 8) + 1) + 8 + number_bits(length - 1);
}

size_t repeat_bits(size_t length) { return 2 + number_bits(length); }

// How many bytes from `at` on repeat those from `from` on.
size_t match_length(std::span<const uint8_t> bytes, size_t at, size_t from) {
    size_t length = 0;
    while (at + length < bytes.size() && bytes[from + length] == bytes[at + length]) ++length;
    return length;
}

// A match of the parse: from `distance` back, as long as `length`.
struct Reach {
    size_t distance;
    size_t length;
};

// At every position, the matches worth a try: nearest first, each longer
// than every nearer one, which cost fewer bits for the lengths they share.
std::vector<std::vector<Reach>> reaches(std::span<const uint8_t> bytes) {
    std::vector<std::vector<Reach>> found(bytes.size());
    std::vector<size_t> newest(size_t{1} << 16, NO_POSITION);
    std::vector<size_t> older(bytes.size(), NO_POSITION);
    for (size_t at = 0; at + LEAST_LENGTH <= bytes.size(); ++at) {
        size_t key = static_cast<size_t>(bytes[at] << 8 | bytes[at + 1]);
        size_t longest = 0;
        size_t examined = 0;
        for (size_t from = newest[key]; from != NO_POSITION && at - from <= MOST_DISTANCE && examined < MOST_CANDIDATES;
             from = older[from], ++examined) {
            size_t length = match_length(bytes, at, from);
            if (length <= longest) continue;
            found[at].push_back({at - from, length});
            longest = length;
            if (at + length == bytes.size()) break;
        }
        older[at] = newest[key];
        newest[key] = at;
    }
    return found;
}

enum class Item : uint8_t { literal, new_distance, repeat };

// One way to a position: the last distance it leaves, its bits, and the
// item and the way that it came by.
struct State {
    size_t distance;
    size_t bits;
    Item item;
    size_t length;
    size_t from;        // position
    size_t from_state;  // index among that position's kept states
};

class StreamWriter {
public:
    void literal(uint8_t byte) {
        flag(false);
        stream_.push_back(byte);
    }

    void new_distance(size_t distance, size_t length) {
        flag(true);
        flag(false);
        number(((distance - 1) >> 8) + 1);
        stream_.push_back(static_cast<uint8_t>((distance - 1) & 0xFF));
        number(length - 1);
    }

    void repeat(size_t length) {
        flag(true);
        flag(true);
        number(length);
    }

    std::vector<uint8_t> end() {
        flag(true);
        flag(false);
        number(END_HIGH);
        stream_.push_back(END_LOW);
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

    void number(size_t value) {
        for (size_t bit = static_cast<size_t>(std::bit_width(value)) - 1; bit-- != 0;) {
            flag(true);
            flag((value >> bit & 1) != 0);
        }
        flag(false);
    }

    std::vector<uint8_t> stream_;
    size_t flag_byte_ = 0;
    unsigned flags_left_ = 0;
};

// Reads flag bits, numbers and bytes as unpack.asm does; past the end of the
// stream it gives zeros and remembers the failure.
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

    // Stops at a number too large for the decoder's 16-bit register.
    size_t number() {
        size_t value = 1;
        while (!failed_ && flag()) {
            value = value << 1 | (flag() ? 1 : 0);
            if (value > 0xFFFF) failed_ = true;
        }
        return value;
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

// Puts a way to a position among those there: the cheaper of two with the
// same last distance stays.
void offer(std::vector<State>& states, const State& state) {
    for (State& kept : states) {
        if (kept.distance != state.distance) continue;
        if (state.bits < kept.bits) kept = state;
        return;
    }
    states.push_back(state);
}

}  // namespace

std::vector<uint8_t> pack(std::span<const uint8_t> bytes) {
    size_t count = bytes.size();
    std::vector<std::vector<Reach>> matches = reaches(bytes);
    std::vector<std::vector<State>> states(count + 1);
    states[0].push_back({0, 0, Item::literal, 0, NO_POSITION, 0});
    auto by_bits = [](const State& left, const State& right) { return left.bits < right.bits; };
    for (size_t at = 0; at < count; ++at) {
        std::vector<State>& here = states[at];
        std::sort(here.begin(), here.end(), by_bits);
        if (here.size() > STATES_KEPT) here.resize(STATES_KEPT);
        for (size_t index = 0; index < here.size(); ++index) {
            const State& state = here[index];
            offer(states[at + 1], {state.distance, state.bits + LITERAL_BITS, Item::literal, 1, at, index});
            // The longest of each match, and the shorter lengths up to a
            // bound.
            auto lengths = [&](size_t least, size_t most, auto&& take) {
                for (size_t length = least; length <= most && length <= MOST_SHORTER_LENGTH; ++length) take(length);
                if (most > MOST_SHORTER_LENGTH && most >= least) take(most);
            };
            if (state.distance != 0 && state.distance <= at) {
                size_t longest = match_length(bytes, at, at - state.distance);
                lengths(1, longest, [&](size_t length) {
                    offer(states[at + length],
                          {state.distance, state.bits + repeat_bits(length), Item::repeat, length, at, index});
                });
            }
            size_t shorter = LEAST_LENGTH - 1;
            for (const Reach& match : matches[at]) {
                lengths(shorter + 1, match.length, [&](size_t length) {
                    offer(states[at + length], {match.distance, state.bits + new_distance_bits(match.distance, length),
                                                Item::new_distance, length, at, index});
                });
                shorter = match.length;
            }
        }
    }
    // Back from the cheapest way to the end, then forward through the items.
    const State* last = &*std::min_element(states[count].begin(), states[count].end(), by_bits);
    std::vector<const State*> path;
    for (const State* state = last; state->from != NO_POSITION; state = &states[state->from][state->from_state])
        path.push_back(state);
    StreamWriter writer;
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        const State& state = **step;
        switch (state.item) {
        case Item::literal: writer.literal(bytes[state.from]); break;
        case Item::new_distance: writer.new_distance(state.distance, state.length); break;
        case Item::repeat: writer.repeat(state.length); break;
        }
    }
    return writer.end();
}

std::optional<std::vector<uint8_t>> unpack(std::span<const uint8_t> stream) {
    StreamReader reader(stream);
    std::vector<uint8_t> bytes;
    size_t distance = 0;
    for (;;) {
        size_t length = 0;
        if (!reader.flag()) {
            bytes.push_back(reader.byte());
        } else if (!reader.flag()) {
            size_t high = reader.number() - 1;
            size_t low = reader.byte();
            distance = (high << 8 | low) + 1;
            if (high >= 256) return std::nullopt;
            if (distance == MOST_DISTANCE + 1 && !reader.failed()) return bytes;
            length = reader.number() + 1;
        } else {
            length = reader.number();
        }
        if (reader.failed() || (length != 0 && (distance == 0 || distance > bytes.size()))) return std::nullopt;
        for (size_t copied = 0; copied < length; ++copied) bytes.push_back(bytes[bytes.size() - distance]);
    }
}

}  // namespace lz
