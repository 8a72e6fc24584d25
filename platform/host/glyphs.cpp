// Code page 437 glyphs in the terminal's character set.
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iconv.h>
#include <strings.h>

#include "platform/host/terminal.h"

namespace host {

const uint16_t CP437_UNICODE[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

namespace {

Glyph utf8_glyph(uint16_t code) {
    if (code < 0x80) return {1, {static_cast<uint8_t>(code)}};
    if (code < 0x800)
        return {2, {static_cast<uint8_t>(0xC0 | code >> 6), static_cast<uint8_t>(0x80 | (code & 0x3F))}};
    return {3,
            {static_cast<uint8_t>(0xE0 | code >> 12), static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F)),
             static_cast<uint8_t>(0x80 | (code & 0x3F))}};
}

// What a character set has nothing for. The lines and corners of a box are
// drawn in ASCII then, as on a terminal without line graphics: a double
// horizontal line as '=', a single one as '-', a vertical line as '|', a
// corner or a junction as '+'. Anything else is a '?'.
Glyph no_glyph(uint16_t code) {
    constexpr uint16_t BOX_DRAWING_FIRST = 0x2500, BOX_DRAWING_LAST = 0x257F;
    constexpr uint16_t LIGHT_HORIZONTAL = 0x2500, LIGHT_VERTICAL = 0x2502;
    constexpr uint16_t DOUBLE_HORIZONTAL = 0x2550, DOUBLE_VERTICAL = 0x2551;
    uint8_t stand_in = '?';
    if (code == DOUBLE_HORIZONTAL)
        stand_in = '=';
    else if (code == LIGHT_HORIZONTAL)
        stand_in = '-';
    else if (code == LIGHT_VERTICAL || code == DOUBLE_VERTICAL)
        stand_in = '|';
    else if (code >= BOX_DRAWING_FIRST && code <= BOX_DRAWING_LAST)
        stand_in = '+';
    return {1, {stand_in}};
}

// What needs no character-set conversion at all: ASCII, and Latin-1 whose
// code points are its bytes.
Glyph built_in_glyph(uint16_t code, bool latin1) {
    if ((code >= 0x20 && code < 0x7F) || (latin1 && code >= 0xA0 && code <= 0xFF))
        return {1, {static_cast<uint8_t>(code)}};
    return no_glyph(code);
}

bool is_utf8(const char* codeset) {
    return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
}

bool is_latin1(const char* codeset) {
    return strcasecmp(codeset, "ISO-8859-1") == 0 || strcasecmp(codeset, "ISO8859-1") == 0 ||
           strcasecmp(codeset, "LATIN1") == 0;
}

// A converted glyph is used only when it is one character of one column;
// anything else would move the rest of the row.
bool one_column(const uint8_t* bytes, size_t length) {
    if (length == 1) return bytes[0] >= 0x20 && bytes[0] != 0x7F;
    mbstate_t shift{};
    wchar_t character = 0;
    size_t used = mbrtowc(&character, reinterpret_cast<const char*>(bytes), length, &shift);
    return used == length && wcwidth(character) == 1;
}

// iconv_open's failure value.
bool opened(iconv_t converter) {
    return converter != reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
}

Glyph converted_glyph(iconv_t converter, uint16_t code) {
    Glyph source = utf8_glyph(code);
    char* in = reinterpret_cast<char*>(source.bytes);
    size_t in_left = source.length;
    Glyph result{};
    char* out = reinterpret_cast<char*>(result.bytes);
    size_t out_left = sizeof result.bytes;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    size_t done = iconv(converter, &in, &in_left, &out, &out_left);
    size_t length = sizeof result.bytes - out_left;
    if (done == static_cast<size_t>(-1) || in_left != 0 || length == 0 ||
        !one_column(result.bytes, length) || (result.bytes[0] == '?' && code != '?'))
        return no_glyph(code);
    result.length = static_cast<uint8_t>(length);
    return result;
}

}  // namespace

void make_glyphs(Glyph (&table)[256], const char* codeset) {
    if (codeset == nullptr || is_utf8(codeset)) {
        for (int byte = 0; byte < 256; ++byte) table[byte] = utf8_glyph(CP437_UNICODE[byte]);
        return;
    }
    char target[64];
    int length = snprintf(target, sizeof target, "%s//TRANSLIT", codeset);
    iconv_t converter = length > 0 && static_cast<size_t>(length) < sizeof target ? iconv_open(target, "UTF-8")
                                                                                 : iconv_t{};
    bool converting = converter != iconv_t{} && opened(converter);
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = converting ? converted_glyph(converter, CP437_UNICODE[byte])
                                 : built_in_glyph(CP437_UNICODE[byte], is_latin1(codeset));
    if (converting) iconv_close(converter);
}

}  // namespace host
