// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument editor's commands on the engine and the instrument part of
// the display snapshot: the list around the current instrument, choosing
// in it, edits of the current instrument, and the graph's and generators'
// guards.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "engine/engine.h"
#include "tracker/commands/instrument_commands.h"
#include "tracker/instrument_texts.h"
#include "tracker/commands/editor_commands.h"

namespace korvel::test {
namespace {

namespace tk = korvel::tracker;

// Drives the instrument commands on a bare engine and checks the result both in the tracker's
// tables, through t and s, and in what the display would get, through view(). A view is a copy
// taken at that moment, so a test has to ask again after a command.
class InstrumentCommands : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(uint64_t{7});
    Tracker& t = engine->tracker;
    TrackerState& s = engine->tracker.state;

    TrackerView view()
    {
        // The snapshot lives on the heap only for this call; the tracker part is returned by
        // value.
        auto snap = std::make_unique<DisplaySnapshot>();
        engine->take_display_snapshot(*snap, false);
        return snap->tracker;
    }
};

TEST_F(InstrumentCommands, TheListShowsTheRowsAroundTheCurrentInstrument)
{
    t.instrument(1).inst_type = kInstSynth;
    t.instrument(2).buzzer_on = 1;
    t.instrument(3).inst_type = kInstSample;
    t.instrument_name(2).assign("buzz bass");
    s.current_instrument = 3;
    const TrackerView v = view();
    EXPECT_EQ(v.list_row, 5);
    EXPECT_EQ(v.list_rows, 10);
    // Row k shows instrument 3 - 5 + k, the current number less its row plus k. Rows 0 to 2 would
    // give -2 to 0 and are blank, shown as number 0.
    const int numbers[10] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7};
    const int tags[10] = {0, 0, 0, 2, 1, 3, 0, 0, 0, 0};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(v.list[k].number, numbers[k]) << "row " << k;
        EXPECT_EQ(v.list[k].tag, tags[k]) << "row " << k;
    }
    EXPECT_EQ(v.list[4].name.view(), "buzz bass");
    // The tag is an index into the label table; instrument 2 sits in row 4 and has the buzzer tag,
    // 1.
    EXPECT_EQ(tk::labels::kListTags[v.list[4].tag], " :Buzz");
    EXPECT_EQ(v.instrument.inst_type, kInstSample);

    // At the bottom of the bank the rows below 254 are blank; the compact
    // layout shows five rows.
    s.current_instrument = 252;
    // The compact layout puts the current instrument in row 2, so the list begins at 252 - 2 = 250
    // and 254 falls in the last of its five rows. The entries past those five must be 0 too.
    tk::set_compact_layout(*engine, true);
    const TrackerView c = view();
    EXPECT_EQ(c.list_rows, 5);
    const int compact[10] = {250, 251, 252, 253, 254, 0, 0, 0, 0, 0};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(c.list[k].number, compact[k]) << "row " << k;
}

TEST_F(InstrumentCommands, AClickInTheListSelectsWithoutScrolling)
{
    s.current_instrument = 10;
    // The cases build on each other. The list's top stays at instrument 5 throughout: 10 - 5, then
    // 7 - 2, then 14 - 9. A click on row 2 therefore gives 7 and one on row 9 gives 14; a refused
    // click changes neither value.
    const struct {
        int row;
        std::optional<int> selected;
        int current, list_row;
    } cases[] = {
        {2, 7, 7, 2},      // the highlight moves to row 2
        {9, 14, 14, 9},
        {10, {}, 14, 9},   // below the last row
        {-1, {}, 14, 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tk::click_instrument_list(*engine, c.row), c.selected) << "row " << c.row;
        EXPECT_EQ(s.current_instrument, c.current);
        EXPECT_EQ(s.list_row, c.list_row);
    }
    // A blank row above instrument 1 selects nothing.
    s.current_instrument = 2;
    s.list_row = 5;
    // Row 3 would be instrument 2 - 5 + 3 = 0, which does not exist; row 4 is instrument 1.
    EXPECT_FALSE(tk::click_instrument_list(*engine, 3));
    EXPECT_EQ(tk::click_instrument_list(*engine, 4), 1);
    EXPECT_EQ(view().list[4].number, 1);
}

// The wheel scrolls the list and leaves the instrument the next note takes;
// a click then chooses from the rows shown.
TEST_F(InstrumentCommands, TheWheelScrollsTheListWithoutChoosing)
{
    s.current_instrument = 10;
    tk::scroll_instrument_list(*engine, -7);   // towards 254
    EXPECT_EQ(s.current_instrument, 10);
    TrackerView v = view();
    // The list began at 10 - 5 = 5 and moves 7 on to 12, which takes instrument 10 itself out of
    // sight.
    EXPECT_EQ(v.list[0].number, 12);
    EXPECT_EQ(v.list[9].number, 21);
    EXPECT_EQ(tk::click_instrument_list(*engine, 3), 15);
    EXPECT_EQ(s.current_instrument, 15);
    EXPECT_EQ(view().list[3].number, 15) << "the list stays where it was scrolled";

    // Never past either end: one instrument stays in sight.
    tk::scroll_instrument_list(*engine, 400);
    // Scrolled as far up as it goes, instrument 1 is in the last row and the rows above it are
    // blank.
    EXPECT_EQ(view().list[9].number, 1);
    tk::scroll_instrument_list(*engine, -400);
    EXPECT_EQ(view().list[0].number, 254);
    EXPECT_EQ(s.current_instrument, 15);
}

TEST_F(InstrumentCommands, ShowingAnInstrumentAppliesItsTypeRules)
{
    t.instrument(4).inst_type = kInstSynth;
    t.instrument(4).buzzer_on = 1;
    t.instrument(5).wave_finetune = 9;
    EXPECT_EQ(tk::select_instrument(*engine, 4), 4);
    // Selecting an instrument writes to its record: a synth instrument cannot keep the buzzer on,
    // so the flag is cleared in the table and not just hidden.
    EXPECT_EQ(t.instrument(4).buzzer_on, 0);
    EXPECT_EQ(tk::select_instrument(*engine, 5), 5);
    EXPECT_EQ(t.instrument(5).wave_finetune, 0);
    // Numbers outside 1 to 254 are brought to the nearer end, and the return value is the
    // instrument really selected.
    EXPECT_EQ(tk::select_instrument(*engine, 300), 254);
    EXPECT_EQ(tk::select_instrument(*engine, 0), 1);
}

TEST_F(InstrumentCommands, EditsActOnTheCurrentInstrumentWithCtrlFromTheKeyboard)
{
    s.current_instrument = 6;
    t.instrument(6).tone_delay = 250;
    const tk::Edit plus{tk::field_at<uint8_t>(offsetof(InstrumentRecord, tone_delay)), tk::Rule::StepUp, 255};
    // A copy, not a reference, so the loop below can find a stray write to another byte of the
    // record.
    const InstrumentRecord before = t.instrument(6);
    EXPECT_TRUE(tk::edit_instrument(*engine, plus, 0));
    EXPECT_EQ(t.instrument(6).tone_delay, 251);
    s.ctrl_held = true;
    EXPECT_TRUE(tk::edit_instrument(*engine, plus, 0));
    // The larger Ctrl step from 251 stops at the limit of 255 given in the edit instead of
    // wrapping round to a small number.
    EXPECT_EQ(t.instrument(6).tone_delay, 255);
    for (int i = 0; i < 128; ++i) {
        if (i != offsetof(InstrumentRecord, tone_delay)) {
            EXPECT_EQ(t.instrument(6).bytes()[i], before.bytes()[i]);
        }
    }
    EXPECT_EQ(t.instrument(5).tone_delay, 0) << "only the current instrument";
}

TEST_F(InstrumentCommands, TheStepPanelsEditTheTableOnShow)
{
    // One edit names two fields, and the table on show decides which is written: first vib_delay,
    // then arp_delay once the arpeggio table is chosen.
    const tk::Edit delay{tk::field_at<uint8_t>(offsetof(InstrumentRecord, arp_delay)), tk::Rule::Position, 0, 0,
                         tk::Applies::Always, tk::field_at<uint8_t>(offsetof(InstrumentRecord, vib_delay))};
    tk::edit_instrument(*engine, delay, 40);
    EXPECT_EQ(t.instrument(1).vib_delay, 40) << "the vibrato table at start";
    tk::set_step_table(*engine, StepTable::Arpeggio);
    tk::edit_instrument(*engine, delay, 50);
    EXPECT_EQ(t.instrument(1).arp_delay, 50);
    EXPECT_EQ(t.instrument(1).vib_delay, 40);

    // The mouse moves only used steps of the table on show.
    t.instrument(1).arp_steps[3] = kTableEnd;
    // The end mark in step 3 leaves steps 0 to 2 in use. Step 2 goes from 0 to -3, and step 3 is
    // refused, since moving it would overwrite the mark.
    EXPECT_EQ(tk::nudge_step(*engine, 2, -3), -3);
    EXPECT_FALSE(tk::nudge_step(*engine, 3, 1));
    EXPECT_EQ(t.instrument(1).arp_steps[3], kTableEnd);
    EXPECT_EQ(view().step_table_mode, StepTable::Arpeggio);
}

TEST_F(InstrumentCommands, GraphAndGeneratorsTouchOnlyASynthInstrumentsWave)
{
    s.current_instrument = 8;
    InstrumentRecord& r = t.instrument(8);
    r.wave_number = 2;   // a buzzer shape for a standard instrument
    // Wave 2 gets a known value because wave_number is 2 here as well: a command that skipped the
    // type check would change exactly this wave.
    t.synth_waves[2][0] = 9;
    tk::set_wave_view(*engine, WaveView::SynthWave);
    EXPECT_FALSE(tk::draw_on_graph(*engine, 0, 0, false, false));
    EXPECT_FALSE(tk::generate_synth_wave(*engine, tk::WaveShape::Ramp, false, false));
    EXPECT_FALSE(tk::rotate_synth_wave(*engine, -1));
    EXPECT_EQ(t.synth_waves[2][0], 9) << "another instrument's wave stays as it was";

    r.inst_type = kInstSynth;
    EXPECT_TRUE(tk::generate_synth_wave(*engine, tk::WaveShape::Ramp, false, false));
    EXPECT_EQ(t.synth_waves[2][0], 15);
    // In this view a second argument of 0 stores 15, while in the amplitude view below 6 stores 6,
    // so the two views scale it differently.
    EXPECT_TRUE(tk::draw_on_graph(*engine, 15, 0, false, false));
    EXPECT_EQ(t.synth_waves[2][15], 15);
    EXPECT_EQ(view().synth_wave[15], 15);
    r.wave_number = 40;   // beyond the 32 waves (from a file)
    // The number is checked before it is used as an index; 40 would write past the end of the wave
    // table.
    EXPECT_FALSE(tk::generate_synth_wave(*engine, tk::WaveShape::Ramp, false, false));

    // The amplitude view draws steps, but not with the buzzer on.
    r.inst_type = kInstStandard;
    tk::set_wave_view(*engine, WaveView::AmpSteps);
    EXPECT_TRUE(tk::draw_on_graph(*engine, 4, 6, false, false));
    EXPECT_EQ(r.amp_steps[4], 6);
    r.buzzer_on = 1;
    EXPECT_FALSE(tk::draw_on_graph(*engine, 4, 9, false, false));
    EXPECT_EQ(r.amp_steps[4], 6);
}

TEST_F(InstrumentCommands, NameOfTheCurrentInstrument)
{
    s.current_instrument = 12;
    tk::set_instrument_name(*engine, "a name much longer than thirty-two characters");
    // The name is cut after 32 characters, in the middle of a word.
    EXPECT_EQ(t.instrument_name(12).view(), "a name much longer than thirty-t");
    EXPECT_EQ(view().instrument_name.view(), "a name much longer than thirty-t");
}

}  // namespace
}  // namespace korvel::test
