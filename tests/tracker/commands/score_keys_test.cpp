// SPDX-License-Identifier: GPL-3.0-or-later
// Keys from three keyboard layouts: the piano keys go by position, hex
// digits and commands by the typed character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "tracker/commands/score_editor.h"
#include "tracker/score_keys.h"

namespace korvel::test {
namespace {

namespace tk = korvel::tracker;

// The unshifted characters of a layout's four rows of typing keys, by PC
// scan code: 0x02.. digit row, 0x10.. top row, 0x1E.. home row, 0x2C..
// bottom row (U+0 marks a key the layout does not have).
struct Layout {
    const char* name;
    std::u32string digits, top, home, bottom;
};

const Layout kUs{"US", U"1234567890", U"qwertyuiop", U"asdfghjkl;", U"zxcvbnm,./"};
const Layout kGerman{"German", U"1234567890", U"qwertzuiop", U"asdfghjkl\u00f6", U"yxcvbnm,.-"};
const Layout kFrench{"French", U"&\u00e9\"'(-\u00e8_\u00e7\u00e0", U"azertyuiop", U"qsdfghjklm", U"wxcvbn,;:!"};

struct PhysicalKey {
    uint32_t scan_code;
    char32_t character;
};

std::vector<PhysicalKey> keys_of(const Layout& l)
{
    std::vector<PhysicalKey> keys;
    const auto row = [&](uint32_t first, const std::u32string& chars) {
        for (size_t i = 0; i < chars.size(); ++i)
            keys.push_back({first + uint32_t(i), chars[i]});
    };
    row(0x02, l.digits);
    row(0x10, l.top);
    row(0x1E, l.home);
    row(0x2C, l.bottom);
    keys.push_back({0x39, U' '});
    return keys;
}

// Types one key on line 0 of a fresh score at `column`, score edit on, the
// editor's octave 3, and returns the cell of that column's channel.
ScoreCell type_on(const PhysicalKey& k, int column, uint8_t mods = 0)
{
    auto engine = std::make_unique<Engine>(uint64_t{1});
    Tracker& t = engine->tracker;
    t.state.score_edit = true;
    tk::set_cursor_column(t.state, column);
    // The window passes X11 key codes: the scan code plus 8.
    const tk::KeyPress press = tk::make_key_press(0, k.character, mods, k.scan_code, false);
    EXPECT_EQ(tk::piano_key_at_x11(k.scan_code + 8), press.note_key);
    tk::key_down(*engine, press, tk::Focus::Score);
    tk::key_up(*engine, press, tk::Focus::Score);
    return t.score_lines[0].cell[tk::channel_of_column(column)];
}

TEST(ScoreKeys, SamePositionsPlayTheSameNotesOnEveryLayout)
{
    const std::vector<PhysicalKey> us = keys_of(kUs);
    std::vector<int> us_notes;
    for (const PhysicalKey& k : us)
        us_notes.push_back(type_on(k, 0).note);
    // The US rows as the note table has them, octave 3 (36 + offset).
    const std::vector<int> want_us = {
        0, 50, 52, 0, 55, 57, 59, 0, 62, 64,            // 1..0
        49, 51, 53, 54, 56, 58, 60, 61, 63, 65,         // q..p
        0, 38, 40, 0, 43, 45, 47, 0, 50, 52,            // a..;
        37, 39, 41, 42, 44, 46, 48, 49, 51, 0,          // z../
        253,                                            // space: Rel
    };
    EXPECT_EQ(us_notes, want_us);
    for (const Layout* layout : {&kGerman, &kFrench}) {
        std::vector<int> notes;
        for (const PhysicalKey& k : keys_of(*layout))
            notes.push_back(type_on(k, 0).note);
        EXPECT_EQ(notes, us_notes) << layout->name;
    }
}

TEST(ScoreKeys, HexDigitsAndCommandsFollowTheTypedCharacter)
{
    // key code by character, note key by position
    struct Case { const char* name; uint32_t scan; char32_t ch; uint16_t key; uint16_t note_key; int hex; };
    const Case cases[] = {
        {"US Y", 0x15, U'y', 'Y', 'Y', -1},
        {"German Z, where US has Y", 0x15, U'z', 'Z', 'Y', -1},
        {"German Y, where US has Z", 0x2C, U'y', 'Y', 'Z', -1},
        {"US A", 0x1E, U'a', 'A', 0, 0xA},
        {"French A, where US has Q", 0x10, U'a', 'A', 'Q', 0xA},
        {"French Q, where US has A", 0x1E, U'q', 'Q', 0, -1},
        {"French M, right of L", 0x27, U'm', 'M', tk::key::RightOfL, -1},
        {"French comma, where US has M", 0x32, U',', tk::key::Comma, 'M', -1},
        {"German Ö, right of L", 0x27, U'\u00f6', tk::key::RightOfL, tk::key::RightOfL, -1},
        {"US semicolon, right of L", 0x27, U';', 0, tk::key::RightOfL, -1},
        {"US grave accent plays no note", 0x29, U'`', tk::key::RightOfL, 0, -1},
        {"German 2", 0x03, U'2', '2', '2', 2},
        {"French é, the 2 key unshifted", 0x03, U'\u00e9', '2', '2', 2},
        {"French &, the 1 key unshifted", 0x02, U'&', '1', 0, 1},
        {"French shifted 2", 0x03, U'2', '2', '2', 2},
        {"US C", 0x2E, U'c', 'C', 'C', 0xC},
    };
    for (const Case& c : cases) {
        const tk::KeyPress k = tk::make_key_press(0, c.ch, 0, c.scan);
        EXPECT_EQ(k.key, c.key) << c.name;
        EXPECT_EQ(k.note_key, c.note_key) << c.name;
        // On the instrument's low digit of channel A.
        const ScoreCell cell = type_on({c.scan, c.ch}, 5);
        EXPECT_EQ(cell.instrument, c.hex < 0 ? 0 : c.hex) << c.name;
        EXPECT_EQ(cell.note, 0) << c.name;
    }

    // Ctrl+B marks by the letter B wherever it sits; the key that sits where
    // a US keyboard has B but types another letter does not.
    const auto block_begin = [](PhysicalKey k) {
        auto engine = std::make_unique<Engine>(uint64_t{1});
        const tk::KeyPress press = tk::make_key_press(0, k.character, tk::mod::Ctrl, k.scan_code);
        tk::key_down(*engine, press, tk::Focus::Score);
        return engine->tracker.state.block_state;
    };
    EXPECT_EQ(block_begin({0x30, U'b'}), BlockState::Begun);
    EXPECT_EQ(block_begin({0x30, U'x'}), BlockState::None);
    // Alt+1 mutes channel A from the French & key as well.
    auto engine = std::make_unique<Engine>(uint64_t{1});
    tk::key_down(*engine, tk::make_key_press(0, U'&', tk::mod::Alt, 0x02u), tk::Focus::Score);
    EXPECT_EQ(engine->chip.channel_mute[0], 1);
}

TEST(ScoreKeys, WithoutAPositionTheTypedCharacterPlays)
{
    struct Case { uint16_t named; char32_t ch; uint16_t key; uint16_t note_key; };
    const Case cases[] = {
        {0, U'z', 'Z', 'Z'},
        {0, U'.', tk::key::Period, tk::key::Period},
        {0, U'\u00e9', 0, 0},
        {tk::key::Left, 0, tk::key::Left, tk::key::Left},   // a typing-range code that plays nothing
        {tk::key::F1, 0, tk::key::F1, 0},
    };
    for (const Case& c : cases) {
        const tk::KeyPress k = tk::make_key_press(c.named, c.ch, tk::mod::Shift, std::nullopt, true);
        EXPECT_EQ(k.key, c.key);
        EXPECT_EQ(k.note_key, c.note_key);
        EXPECT_EQ(k.modifiers, tk::mod::Shift);
        EXPECT_TRUE(k.auto_repeat);
    }
    EXPECT_EQ(tk::note_key_offset('Z'), 1);
    EXPECT_EQ(tk::note_key_offset(tk::key::RightOfL), 16);
    EXPECT_EQ(tk::note_key_offset('P'), 29);
    EXPECT_EQ(tk::note_key_offset(tk::key::Space), 253);
    EXPECT_EQ(tk::note_key_offset(tk::key::Left), 0);
}

}  // namespace
}  // namespace korvel::test
