#include "platform/dos/packer/lz_pack.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace lz {

namespace {

constexpr size_t NO_POSITION = SIZE_MAX;
constexpr uint8_t CALL = 0xE8;
constexpr uint8_t JUMP = 0xE9;
constexpr uint64_t NO_PATH = UINT64_MAX / 4;
// The parse weighs every length of a match up to this one, and of a longer
// match only its whole length: past it, a shorter copy hardly ever pays.
constexpr size_t WEIGHED_LENGTHS = 32;
// The most matches weighed at a position.
constexpr size_t MOST_CANDIDATES = 64;
// Runs up to this length are weighed after every arrival kept before them,
// longer ones only after the cheapest.
constexpr size_t SHORT_RUNS = 32;

size_t count_bits(size_t count) { return 2 * static_cast<size_t>(std::bit_width(count)) - 1; }

size_t high_count(size_t distance) { return (distance - 1) / 256 + 1; }

size_t new_match_bits(size_t distance, size_t length) {
    return 1 + count_bits(high_count(distance)) + 8 + count_bits(length - 1);
}

size_t repeat_bits(size_t length) { return 1 + count_bits(length); }

// How many bytes from a position on, at most MOST_COUNT, repeat those a
// distance back. Within a long match each next position is one byte short
// of the last, which spares comparing long runs again and again.
class MatchLengths {
public:
    explicit MatchLengths(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t at(size_t at, size_t distance) {
        auto [known, added] = known_.try_emplace(distance, 0, 0);
        auto& [from, length] = known->second;
        if (!added && from < at && at - from < length && length < MOST_COUNT) {
            length -= at - from;
        } else {
            size_t most = std::min(bytes_.size() - at, MOST_COUNT);
            length = 0;
            while (length < most && bytes_[at - distance + length] == bytes_[at + length]) ++length;
        }
        from = at;
        return length;
    }

private:
    std::span<const uint8_t> bytes_;
    // By distance, the last position measured and its length.
    std::unordered_map<size_t, std::pair<size_t, size_t>> known_;
};

struct Candidate {
    size_t distance = 0;
    size_t length = 0;
};

// At every position, the matches worth weighing, nearest first: each one
// longer than all the nearer ones, since a shorter length at a nearer
// distance costs no more bits, and a few as long as the longest nearer one,
// whose distance may serve a repeat later.
std::vector<std::vector<Candidate>> candidates(std::span<const uint8_t> bytes, MatchLengths& lengths) {
    std::vector<std::vector<Candidate>> found(bytes.size());
    std::vector<size_t> newest(size_t{1} << 16, NO_POSITION);
    std::vector<size_t> older(bytes.size(), NO_POSITION);
    for (size_t at = 0; at + 2 <= bytes.size(); ++at) {
        size_t key = size_t{bytes[at]} << 8 | bytes[at + 1];
        size_t most = std::min(bytes.size() - at, MOST_COUNT);
        size_t longest = 1;
        for (size_t from = newest[key]; from != NO_POSITION && at - from <= MOST_DISTANCE; from = older[from]) {
            size_t length = lengths.at(at, at - from);
            if (length < longest || (length == longest && found[at].size() >= MOST_CANDIDATES)) continue;
            found[at].push_back({at - from, length});
            longest = length;
            if (length == most) break;
        }
        older[at] = newest[key];
        newest[key] = at;
    }
    return found;
}

// The least of values set at positions, over a range of positions.
class RangeMinimum {
public:
    explicit RangeMinimum(size_t count) : size_(std::bit_ceil(std::max(count, size_t{1}))) {
        least_.assign(2 * size_, {NO_PATH, 0});
    }

    void set(size_t at, uint64_t value) {
        size_t node = at + size_;
        least_[node] = {value, at};
        for (node /= 2; node != 0; node /= 2) least_[node] = std::min(least_[2 * node], least_[2 * node + 1]);
    }

    // The least value from `first` to `last`, both included, and where.
    std::pair<uint64_t, size_t> least(size_t first, size_t last) const {
        std::pair<uint64_t, size_t> found{NO_PATH, 0};
        for (size_t low = first + size_, high = last + size_ + 1; low < high; low /= 2, high /= 2) {
            if (low & 1) found = std::min(found, least_[low++]);
            if (high & 1) found = std::min(found, least_[--high]);
        }
        return found;
    }

private:
    size_t size_;
    std::vector<std::pair<uint64_t, size_t>> least_;
};

// A way to a position, in one of the two states the decoder can be in
// there: after a match (or at the start), or after a literal run.
struct Arrival {
    uint64_t bits = NO_PATH;
    // The distance that a repeat would take from here.
    size_t distance = 0;
    // Where the item that ends here starts, and which arrival there it
    // follows: after a literal run, or (for a match) in `from_literals`.
    size_t from = 0;
    size_t from_arrival = 0;
    bool from_literals = false;
    bool repeat = false;
};

// The cheapest arrivals at a position in one state, each of its own
// distance: the cheapest way on need not go on from the cheapest way here,
// where a repeat follows.
class Arrivals {
public:
    static constexpr size_t KEPT = 16;

    void keep(const Arrival& arrival) {
        for (Arrival& kept : kept_) {
            if (kept.distance != arrival.distance) continue;
            if (arrival.bits < kept.bits) kept = arrival;
            return;
        }
        if (kept_.size() < KEPT) {
            kept_.push_back(arrival);
            return;
        }
        Arrival& worst = kept_[most_bits()];
        if (arrival.bits < worst.bits) worst = arrival;
    }

    const std::vector<Arrival>& all() const { return kept_; }

    size_t cheapest() const {
        size_t found = 0;
        for (size_t index = 1; index < kept_.size(); ++index)
            if (kept_[index].bits < kept_[found].bits) found = index;
        return found;
    }

    uint64_t least_bits() const { return kept_.empty() ? NO_PATH : kept_[cheapest()].bits; }

private:
    size_t most_bits() const {
        size_t found = 0;
        for (size_t index = 1; index < kept_.size(); ++index)
            if (kept_[index].bits > kept_[found].bits) found = index;
        return found;
    }

    std::vector<Arrival> kept_;
};

struct Item {
    bool literals = false;
    bool repeat = false;
    size_t at = 0;
    size_t length = 0;
    size_t distance = 0;
};

class StreamWriter {
public:
    void bit(bool set) {
        if (bits_left_ == 0) {
            bit_byte_ = stream_.size();
            stream_.push_back(0);
            bits_left_ = 8;
        }
        --bits_left_;
        if (set) stream_[bit_byte_] = static_cast<uint8_t>(stream_[bit_byte_] | 1u << bits_left_);
    }

    void count(size_t value) {
        for (auto shift = std::bit_width(value) - 1; shift-- > 0;) {
            bit(true);
            bit((value >> shift & 1) != 0);
        }
        bit(false);
    }

    void byte(uint8_t value) { stream_.push_back(value); }

    std::vector<uint8_t> take() { return std::move(stream_); }

private:
    std::vector<uint8_t> stream_;
    size_t bit_byte_ = 0;
    unsigned bits_left_ = 0;
};

// Reads bits and bytes as unpack.asm does; past the end of the stream it
// gives zeros and remembers the failure.
class StreamReader {
public:
    explicit StreamReader(std::span<const uint8_t> stream) : stream_(stream) {}

    bool failed() const { return failed_; }

    bool bit() {
        if (bits_left_ == 0) {
            bits_ = byte();
            bits_left_ = 8;
        }
        --bits_left_;
        return (bits_ >> bits_left_ & 1) != 0;
    }

    // A count past 16 bits, which the decoder's register would not hold,
    // is a failure too.
    size_t count() {
        size_t value = 1;
        while (!failed_ && bit()) {
            value = value << 1 | (bit() ? 1 : 0);
            if (value > MOST_COUNT) failed_ = true;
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
    uint8_t bits_ = 0;
    unsigned bits_left_ = 0;
    bool failed_ = false;
};

// The bytes with the operands after each `opcode` made absolute, or
// (`to_target` false) relative again.
void convert_branches(std::vector<uint8_t>& bytes, uint8_t opcode, bool to_target) {
    for (size_t at = 0; at + 3 <= bytes.size(); ++at) {
        if (bytes[at] != opcode) continue;
        size_t next = ORIGIN + at + 3;
        size_t operand = bytes[at + 1] | size_t{bytes[at + 2]} << 8;
        operand = (to_target ? operand + next : operand - next) & 0xFFFF;
        bytes[at + 1] = static_cast<uint8_t>(operand & 0xFF);
        bytes[at + 2] = static_cast<uint8_t>(operand >> 8);
        at += 2;
    }
}

}  // namespace

std::vector<uint8_t> pack(std::span<const uint8_t> image) {
    std::vector<uint8_t> converted(image.begin(), image.end());
    convert_branches(converted, CALL, true);
    convert_branches(converted, JUMP, true);
    std::span<const uint8_t> bytes = converted;
    size_t count = bytes.size();
    MatchLengths lengths(bytes);
    std::vector<std::vector<Candidate>> found = candidates(bytes, lengths);
    // Forwards, the cheapest arrivals at each position. A run's bits depend
    // on its whole length, the same for all lengths of one code size: for
    // each size, the least of (bits after a match + 8 * bytes from there to
    // the end) gives the best long run, and the short runs come from every
    // arrival.
    std::vector<Arrivals> after_match(count + 1);
    std::vector<Arrivals> after_literals(count + 1);
    after_match[0].keep({0, 0, 0, 0, false, false});
    RangeMinimum runs(count + 1);
    auto weigh_lengths = [](size_t shortest, size_t longest, auto&& weigh) {
        for (size_t length = shortest; length <= std::min(longest, WEIGHED_LENGTHS); ++length) weigh(length);
        if (longest > WEIGHED_LENGTHS && longest >= shortest) weigh(longest);
    };
    for (size_t at = 0;; ++at) {
        Arrivals& literals = after_literals[at];
        for (size_t code = 1; (size_t{1} << (code - 1)) <= std::min(at, MOST_COUNT); ++code) {
            size_t shortest = size_t{1} << (code - 1);
            size_t longest = std::min({(size_t{1} << code) - 1, at, MOST_COUNT});
            if (longest <= SHORT_RUNS) continue;
            auto [least, from] = runs.least(at - longest, at - shortest);
            if (least == NO_PATH) continue;
            size_t arrival = after_match[from].cheapest();
            literals.keep({least - 8 * (count - at) + 1 + count_bits(shortest), after_match[from].all()[arrival].distance,
                           from, arrival, false, false});
        }
        for (size_t run = 1; run <= std::min(at, SHORT_RUNS); ++run) {
            const std::vector<Arrival>& before = after_match[at - run].all();
            for (size_t arrival = 0; arrival < before.size(); ++arrival)
                literals.keep({before[arrival].bits + 1 + count_bits(run) + 8 * run, before[arrival].distance, at - run,
                               arrival, false, false});
        }
        uint64_t matched = after_match[at].least_bits();
        if (matched != NO_PATH) runs.set(at, matched + 8 * (count - at));
        if (at == count) break;

        bool new_from_literals = literals.least_bits() < matched;
        uint64_t before_new = std::min(literals.least_bits(), matched);
        size_t new_from = new_from_literals ? literals.cheapest() : after_match[at].cheapest();
        if (before_new != NO_PATH) {
            size_t shorter = 1;
            for (const Candidate& candidate : found[at]) {
                size_t shortest = candidate.length == shorter ? shorter : shorter + 1;
                weigh_lengths(shortest, candidate.length, [&](size_t length) {
                    after_match[at + length].keep({before_new + new_match_bits(candidate.distance, length),
                                                   candidate.distance, at, new_from, new_from_literals, false});
                });
                shorter = candidate.length;
            }
        }
        for (size_t arrival = 0; arrival < literals.all().size(); ++arrival) {
            const Arrival& before = literals.all()[arrival];
            if (before.distance == 0) continue;
            size_t longest = lengths.at(at, before.distance);
            weigh_lengths(1, longest, [&](size_t length) {
                after_match[at + length].keep(
                    {before.bits + repeat_bits(length), before.distance, at, arrival, true, true});
            });
        }
    }
    bool in_literals = after_literals[count].least_bits() < after_match[count].least_bits();
    if (!in_literals && after_match[count].least_bits() == NO_PATH)
        throw std::length_error("lz::pack: a literal run too long");

    std::vector<Item> items;
    size_t arrival = in_literals ? after_literals[count].cheapest() : after_match[count].cheapest();
    for (size_t at = count; at != 0 || in_literals;) {
        const Arrival& step = (in_literals ? after_literals : after_match)[at].all()[arrival];
        if (in_literals) {
            items.push_back({true, false, step.from, at - step.from, 0});
            in_literals = false;
        } else {
            items.push_back({false, step.repeat, step.from, at - step.from, step.distance});
            in_literals = step.from_literals;
        }
        at = step.from;
        arrival = step.from_arrival;
    }
    std::reverse(items.begin(), items.end());

    StreamWriter writer;
    in_literals = false;
    for (const Item& item : items) {
        if (item.literals) {
            writer.bit(true);
            writer.count(item.length);
            for (size_t at = item.at; at < item.at + item.length; ++at) writer.byte(bytes[at]);
        } else if (item.repeat) {
            writer.bit(false);
            writer.count(item.length);
        } else {
            writer.bit(in_literals);
            writer.count(high_count(item.distance));
            writer.byte(static_cast<uint8_t>(-item.distance & 0xFF));
            writer.count(item.length - 1);
        }
        in_literals = item.literals;
    }
    writer.bit(in_literals);
    writer.count(END_HIGH_COUNT);
    return writer.take();
}

std::optional<std::vector<uint8_t>> unpack(std::span<const uint8_t> stream) {
    StreamReader reader(stream);
    std::vector<uint8_t> bytes;
    bool in_literals = false;
    size_t distance = 0;
    while (!reader.failed()) {
        bool set = reader.bit();
        size_t length = 0;
        if (!in_literals && set) {
            for (size_t run = reader.count(); run != 0 && !reader.failed(); --run) bytes.push_back(reader.byte());
            in_literals = true;
            continue;
        }
        if (in_literals && !set) {
            if (distance == 0) return std::nullopt;
            length = reader.count();
        } else {
            size_t high = reader.count();
            if (high == END_HIGH_COUNT && !reader.failed()) {
                convert_branches(bytes, JUMP, false);
                convert_branches(bytes, CALL, false);
                return bytes;
            }
            if (high > END_HIGH_COUNT) return std::nullopt;
            distance = 256 * high - reader.byte();
            length = reader.count() + 1;
            if (length > MOST_COUNT) return std::nullopt;
        }
        in_literals = false;
        if (distance > bytes.size()) return std::nullopt;
        for (size_t copied = 0; copied < length; ++copied) bytes.push_back(bytes[bytes.size() - distance]);
    }
    return std::nullopt;
}

}  // namespace lz
