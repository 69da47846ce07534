// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The score keyboard's input: key codes, the modifier set, and the piano
// keys found by their position on the keyboard.
//
// Key codes are the PC virtual-key numbers: a letter is its upper-case
// ASCII code, a digit its ASCII code, and the other keys have the numbers
// in `key::` below. They are what the key echo in the window caption shows.
//
// Two things are read from a key event:
// - `key`, the key by the character it types on the active layout (or a
//   named key such as Left or Delete). Hex digits and every command go by
//   it, so Ctrl+B marks a block wherever B sits on the layout.
// - `note_key`, the piano key at the key's position. The two piano rows are
//   physical keys: on a German or French keyboard the same keys play the
//   same notes as on a US keyboard, whatever letters they carry. A piano
//   key is named by the US-layout key at that place.
//
//     upper row: C one octave above the lower row's C
//         2   3       5   6   7       9   0        C#  D#      F#  G#  A#      C#  D#
//       Q   W   E   R   T   Y   U   I   O   P    C   D   E   F   G   A   B   C   D   E
//     lower row: C of the editor's octave
//         S   D       G   H   J       L   ;        C#  D#      F#  G#  A#      C#  D#
//       Z   X   C   V   B   N   M   ,   .        C   D   E   F   G   A   B   C   D
//
// Space enters a release ("Rel"). The lower row's last black key is the key
// right of L: ";" on a US keyboard, "Ö" on a German one, "M" on a French one.
//
// Positions are PC scan codes (set 1), the numbers Linux evdev uses for
// these keys; X11 and Wayland key codes are the same plus 8.

#include <cstdint>
#include <optional>

namespace korvel::tracker {

namespace key {
inline constexpr uint16_t Backspace = 8;
inline constexpr uint16_t Tab = 9;
inline constexpr uint16_t Enter = 13;
inline constexpr uint16_t Shift = 16;
inline constexpr uint16_t Ctrl = 17;
inline constexpr uint16_t Alt = 18;
inline constexpr uint16_t Pause = 19;
inline constexpr uint16_t CapsLock = 20;
inline constexpr uint16_t Escape = 27;
inline constexpr uint16_t Space = 32;
inline constexpr uint16_t PageUp = 33;
inline constexpr uint16_t PageDown = 34;
inline constexpr uint16_t End = 35;
inline constexpr uint16_t Home = 36;
inline constexpr uint16_t Left = 37;
inline constexpr uint16_t Up = 38;
inline constexpr uint16_t Right = 39;
inline constexpr uint16_t Down = 40;
inline constexpr uint16_t Insert = 45;
inline constexpr uint16_t Delete = 46;
inline constexpr uint16_t Numpad0 = 96;      // Numpad0 + d for digit d
inline constexpr uint16_t NumpadMultiply = 106;
inline constexpr uint16_t NumpadAdd = 107;
inline constexpr uint16_t NumpadSubtract = 109;
inline constexpr uint16_t NumpadDecimal = 110;
inline constexpr uint16_t NumpadDivide = 111;
inline constexpr uint16_t F1 = 112;          // F1 + n - 1 for Fn, up to F12
inline constexpr uint16_t NumLock = 144;
inline constexpr uint16_t ScrollLock = 145;
inline constexpr uint16_t Comma = 188;
inline constexpr uint16_t Period = 190;
inline constexpr uint16_t RightOfL = 192;    // the piano key right of L
}  // namespace key

// The modifier set; the sum is the m of the key echo (Shift 1, Alt 2, Ctrl 4).
namespace mod {
inline constexpr uint8_t Shift = 1;
inline constexpr uint8_t Alt = 2;
inline constexpr uint8_t Ctrl = 4;
}  // namespace mod

// One key event as the score editor sees it.
struct KeyPress {
    uint16_t key = 0;         // by the typed character or the named key; 0 unknown
    uint8_t modifiers = 0;    // held after the event: mod::Shift | mod::Alt | mod::Ctrl
    uint16_t note_key = 0;    // piano key by position (US key code), 0 none
    bool auto_repeat = false; // generated while the key is held
};

// The piano key at a PC scan code: the US-layout key code of that key
// (one of the piano rows or Space), or 0 for any other key.
uint16_t piano_key_at(uint32_t scan_code);
// The same for an X11 / Wayland key code.
inline uint16_t piano_key_at_x11(uint32_t keycode) { return keycode >= 8 ? piano_key_at(keycode - 8) : 0; }

// The key code of a typed character: letters (either case) and digits
// their upper-case ASCII code, ' ' Space, ',' Comma, '.' Period, and the
// key right of L where the layout types '`' or 'Ö'; 0 for any other.
uint16_t key_code_of_character(char32_t c);

// The key codes a note key can have: 32..90 (Space, the named keys up to
// Delete, digits and letters), Comma, Period and RightOfL.
bool is_typing_key(uint16_t code);

// Semitone offset of a note key (1..29), 253 for Space, 0 for a key that
// plays no note.
int note_key_offset(uint16_t note_key);

// Builds the editor's input from a key event. `named` is a key:: code for a
// key that types no character (0 otherwise), `character` the character the
// key types on the active layout, `scan_code` the key's position when the
// platform tells it. Without a position the piano keys fall back to the
// typed character, as on a US keyboard. On a layout whose digit row types
// other characters unshifted (French), a key of that row that types no
// letter or digit counts as its digit, so hex entry and Alt+1..3 work there
// without Shift.
KeyPress make_key_press(uint16_t named, char32_t character, uint8_t modifiers,
                        std::optional<uint32_t> scan_code, bool auto_repeat = false);

}  // namespace korvel::tracker
