// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/score_keys.h"

namespace korvel::tracker {

namespace {

// The rows overlap: the comma and Q both give 13, and the key right of L and 3 both give 16. The
// same offset can therefore belong to two keys, but a scan code or key code to one.
struct PianoKey {
    uint8_t scan_code;   // PC set 1
    uint16_t code;       // the US-layout key code there
    uint8_t offset;      // semitones above C of the octave before it, 253 release
};

// The two piano rows and Space.
constexpr PianoKey kPianoKeys[] = {
    // Lower row.
    {0x2C, 'Z', 1},  {0x1F, 'S', 2},  {0x2D, 'X', 3},  {0x20, 'D', 4},
    {0x2E, 'C', 5},  {0x2F, 'V', 6},  {0x22, 'G', 7},  {0x30, 'B', 8},
    {0x23, 'H', 9},  {0x31, 'N', 10}, {0x24, 'J', 11}, {0x32, 'M', 12},
    {0x33, key::Comma, 13}, {0x26, 'L', 14}, {0x34, key::Period, 15}, {0x27, key::RightOfL, 16},
    // Upper row.
    {0x10, 'Q', 13}, {0x03, '2', 14}, {0x11, 'W', 15}, {0x04, '3', 16},
    {0x12, 'E', 17}, {0x13, 'R', 18}, {0x06, '5', 19}, {0x14, 'T', 20},
    {0x07, '6', 21}, {0x15, 'Y', 22}, {0x08, '7', 23}, {0x16, 'U', 24},
    {0x17, 'I', 25}, {0x0A, '9', 26}, {0x18, 'O', 27}, {0x0B, '0', 28},
    {0x19, 'P', 29},
    {0x39, key::Space, 253},
};

// The digit row: scan codes 0x02..0x0B are the keys 1..9, 0.
std::optional<uint16_t> digit_at(uint32_t scan_code)
{
    if (scan_code < 0x02 || scan_code > 0x0B)
        return std::nullopt;
    // 0 sits after 9 on the row, so it can't follow from the sum: 0x02 gives '1', 0x0A gives '9'.
    return scan_code == 0x0B ? uint16_t('0') : uint16_t('1' + (scan_code - 0x02));
}

}  // namespace

uint16_t piano_key_at(uint32_t scan_code)
{
    for (const PianoKey& k : kPianoKeys)
        if (k.scan_code == scan_code)
            return k.code;
    return 0;
}

uint16_t key_code_of_character(char32_t c)
{
    if (c >= 'a' && c <= 'z')
        return uint16_t(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')
        return uint16_t(c);
    switch (c) {
    case ',': return key::Comma;
    case '.': return key::Period;
    case '`':
    case U'\u00D6':   // Ö
    case U'\u00F6':   // ö
        return key::RightOfL;
    default: return 0;
    }
}

bool is_typing_key(uint16_t code)
{
    // Wider than the piano table: 'A' passes here, yet note_key_offset gives 0 for it.
    return (code >= 32 && code <= 90) || code == key::Comma || code == key::Period || code == key::RightOfL;
}

int note_key_offset(uint16_t note_key)
{
    if (note_key == 0)
        return 0;
    for (const PianoKey& k : kPianoKeys)
        if (k.code == note_key)
            return k.offset;
    return 0;
}

KeyPress make_key_press(uint16_t named, char32_t character, uint8_t modifiers,
                        std::optional<uint32_t> scan_code, bool auto_repeat)
{
    KeyPress k;
    k.modifiers = modifiers & (mod::Shift | mod::Alt | mod::Ctrl);
    k.auto_repeat = auto_repeat;
    k.key = named != 0 ? named : key_code_of_character(character);
    // The position is asked only when the character gave no code. A French '&' at scan code 0x02
    // becomes '1', while a key that typed a letter keeps that letter.
    if (k.key == 0 && scan_code)
        if (std::optional<uint16_t> digit = digit_at(*scan_code))
            k.key = *digit;
    // A known position decides alone: if it is no piano key, note_key is 0 and the typed character
    // isn't tried.
    if (scan_code)
        k.note_key = piano_key_at(*scan_code);
    else if (is_typing_key(k.key))
        k.note_key = k.key;
    return k;
}

}  // namespace korvel::tracker
