// pack_com IMAGE STREAM: packs the program image of a .COM file into the
// data that unpack.asm carries: the word where the image ends once it is
// unpacked at offset 100h, then the LZ77 stream. The stream is unpacked
// again and compared before it is written.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/dos/packer/lz_pack.h"

namespace {

constexpr size_t LOAD_OFFSET = 0x100;
// What unpack.asm needs above the image: the stream and its decoder, below a
// stack of 256 bytes at the top of the 64 KB segment. The decoder takes
// less than the room allowed for it.
constexpr size_t DECODER_ROOM = 160;
constexpr size_t STACK_ROOM = 256;
constexpr size_t SEGMENT_TOP = 0xFFFE;

int fail(const char* message, const char* name) {
    std::fprintf(stderr, "pack_com: %s: %s\n", name, message);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: pack_com IMAGE STREAM\n", stderr);
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) return fail("cannot read", argv[1]);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    if (input.bad()) return fail("cannot read", argv[1]);

    std::vector<uint8_t> stream = lz::pack(image);
    if (lz::unpack(stream) != image) return fail("the packed stream does not give the image back", argv[1]);
    size_t image_end = LOAD_OFFSET + image.size();
    if (image_end + DECODER_ROOM + 2 + stream.size() + STACK_ROOM > SEGMENT_TOP)
        return fail("the image and its packed stream do not fit in one segment together", argv[1]);

    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    const char end_word[2] = {static_cast<char>(image_end & 0xFF), static_cast<char>(image_end >> 8)};
    output.write(end_word, 2);
    output.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    output.close();
    if (!output) {
        std::remove(argv[2]);
        return fail("cannot write", argv[2]);
    }
    return 0;
}
