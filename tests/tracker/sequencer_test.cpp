// SPDX-License-Identifier: GPL-3.0-or-later
// The sequencer's frame step, ini_score, Stop_score and the transport.
#include <vector>

#include "tracker_fixture.h"

namespace korvel::test {
namespace {

using SequencerTest = TrackerTest;

// The lines read in the next `frames` frame steps (-1: no line read).
std::vector<int> lines_read(Tracker& t, Chip& chip, int frames)
{
    std::vector<int> read;
    for (int f = 0; f < frames; ++f) {
        // The step that reads a line also moves play_line on, so the line it read is the value
        // from before the step.
        const int before = t.state.play_line;
        const int countdown = t.state.line_countdown;
        frame_step(t, chip);
        // A step that reads nothing only takes one off the countdown. Both signs are needed: in a
        // one-line range play_line wraps back to the same value and only the reloaded countdown
        // shows the read, while a changed play_line shows it whatever the countdown does.
        const bool advanced = t.state.play_line != before || t.state.line_countdown != countdown - 1;
        read.push_back(advanced ? before : -1);
    }
    return read;
}

TEST_F(SequencerTest, OneLineEveryLineSpeedPlusOneFrames)
{
    struct Case { const char* name; uint16_t speed; bool fast_forward; std::vector<int> read; };
    const Case cases[] = {
        {"speed 0", 0, false, {0, 1, 2, 3, 4, 5}},
        {"speed 1", 1, false, {0, -1, 1, -1, 2, -1}},
        {"speed 4", 4, false, {0, -1, -1, -1, -1, 1}},
        {"fast forward", 4, true, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        s.line_speed = c.speed;
        // A spent countdown makes the first step read a line; a rest left by the previous case
        // must not shift the expected list.
        s.line_countdown = 0;
        play_score(t, chip, PlayFrom::Start);
        s.fast_forward = c.fast_forward;
        EXPECT_EQ(lines_read(t, chip, 6), c.read) << c.name;
    }
}

TEST_F(SequencerTest, SpeedCommandResetsTheCountdown)
{
    s.line_speed = 1;
    cell(1, 2) = {0, 0, kCommandSpeed, 0, 3};   // channel C: speed 3 from line 1 on
    play_score(t, chip, PlayFrom::Start);
    EXPECT_EQ(lines_read(t, chip, 12), (std::vector<int>{0, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, -1}));
    EXPECT_EQ(s.line_speed, 3);
}

TEST_F(SequencerTest, PlayRangesWrap)
{
    struct Case { const char* name; int start, line, end; std::vector<int> read; };
    const Case cases[] = {
        {"range 0..3", 0, 2, 4, {2, 3, 0, 1, 2}},
        {"one line", 5, 5, 6, {5, 5, 5}},
        {"end equal to start", 5, 5, 5, {5, 5, 5}},
        {"end below start", 5, 7, 3, {7, 5, 5}},
    };
    for (const Case& c : cases) {
        // With speed 0 and a spent countdown each frame step reads a line, so the list shows the
        // bare order of the lines.
        s.line_speed = 0;
        s.line_countdown = 0;
        s.play_range_start = c.start;
        s.play_range_end = c.end;
        s.play_line = c.line;
        // The state is set by hand because the play commands work out a range of their own and
        // would overwrite the one under test.
        chip.playing = PlayState::Playing;
        EXPECT_EQ(lines_read(t, chip, int(c.read.size())), c.read) << c.name;
    }
}

TEST_F(SequencerTest, FirstLineAfterIniScoreTakesTheLookedUpInstruments)
{
    plain(2);
    plain(3);
    plain(9);
    cell(0, 0) = {49, 2};
    cell(1, 1) = {49, 3};
    // Line 2, where playing starts: A and B keep what stands above, C has
    // no instrument anywhere above and stays on instrument 1.
    cell(2, 0) = {50, 0};
    cell(2, 1) = {50, 0};
    cell(2, 2) = {50, 0};
    cell(3, 0) = {51, 9};
    s.cursor_line = 2;
    s.line_speed = 0;
    play_score(t, chip, PlayFrom::Cursor);
    // Playing from the cursor fills override_instruments from the lines above it; 0 means that
    // nothing was found, and the channel then keeps the instrument it has.
    EXPECT_EQ(s.override_instruments[0], 2);
    EXPECT_EQ(s.override_instruments[1], 3);
    EXPECT_EQ(s.override_instruments[2], 0);
    frame();
    EXPECT_EQ(s.channel_instrument[0], 2);
    EXPECT_EQ(s.channel_instrument[1], 3);
    EXPECT_EQ(s.channel_instrument[2], 1);
    EXPECT_FALSE(s.override_pending);
    frame();   // line 3 reads its own instrument again
    EXPECT_EQ(s.channel_instrument[0], 9);
}

TEST_F(SequencerTest, OverrideBeatsTheLinesOwnInstrumentOnce)
{
    plain(4);
    plain(5);
    cell(0, 0) = {49, 4};
    s.line_speed = 0;
    play_score(t, chip, PlayFrom::Start);
    // This must come after play_score, which does its own look-up and stores the result here. It
    // has also set override_pending, so the next frame step takes 5 although the cell itself says
    // 4.
    s.override_instruments[0] = 5;   // as if looked up elsewhere
    frame();
    EXPECT_EQ(s.channel_instrument[0], 5);
}

TEST_F(SequencerTest, IniScoreSpeedLookUp)
{
    s.line_speed = 7;
    s.play_line = 3;
    ini_score(t, chip);
    EXPECT_EQ(s.line_speed, 7) << "no speed command at or above the line";

    cell(1, 0) = {0, 0, kCommandSpeed, 0, 2};
    cell(1, 2) = {0, 0, kCommandSpeed, 0, 5};   // the later channel wins
    cell(0, 1) = {0, 0, kCommandSpeed, 0, 9};
    ini_score(t, chip);
    EXPECT_EQ(s.line_speed, 5);
    // ini_score also silences the chip: a set bit in register 7 switches a tone or noise off. The
    // instrument number 255 marks the channel as having none loaded.
    EXPECT_EQ(reg(7), 255);
    EXPECT_EQ(run(1).instrument_number, 255);
}

TEST_F(SequencerTest, LiveLineSoundsWhileStoppedAndKeyUpReleases)
{
    plain(2).release = 40;
    live_note(1, 49, 2);
    // The start volume of 255 is already the top of the envelope, so the attack has nothing left
    // to climb.
    EXPECT_EQ(run(1).env_state, EnvelopePhase::Decay) << "the attack reached the top in the same frame";
    // The mixer image and register 7 have opposite senses: a set bit in the image means on, while
    // in the register a cleared bit enables the tone.
    EXPECT_EQ(s.mixer_image & 2, 2);
    EXPECT_EQ(reg(7) & 2, 0) << "tone B enabled";
    EXPECT_EQ(s.live_line.cell[1].note, 0) << "the live line is played once";
    // The volume and period registers are checked after an engine tick, which carries the values
    // worked out by the frame step to the chip.
    tick();
    EXPECT_EQ(reg(9), 15);
    // Notes count from 1 and the table from 0, so note 49 takes entry 48; channel B has the low
    // byte of its period in register 2 and the high byte in register 3.
    EXPECT_EQ(reg(2) | reg(3) << 8, note_periods[48]);

    s.live_line.cell[1].note = kNoteRelease;   // key up
    frame();
    EXPECT_EQ(run(1).env_state, EnvelopePhase::Release);
    // Release 40 takes 41 off the level per frame, so 255 is used up after 7 steps and ten frames
    // are enough to reach Off.
    for (int f = 0; f < 10; ++f)
        frame();
    tick();
    EXPECT_EQ(run(1).env_state, EnvelopePhase::Off);
    EXPECT_EQ(reg(9), 0);
}

TEST_F(SequencerTest, StopScoreReleasesThroughTheLiveLine)
{
    InstrumentRecord& i = plain(2);
    // From 100, an attack of one step per frame needs over 150 frames to the top, so the stop
    // below surely falls into the attack.
    i.start_volume = 100;
    i.release = 20;
    for (int c = 0; c < 3; ++c)
        cell(0, c) = {uint8_t(37 + c), 2};
    s.line_speed = 0;
    play_score(t, chip, PlayFrom::Start);
    frame();
    for (int f = 0; f < 3; ++f)
        frame();
    ASSERT_EQ(run(0).env_state, EnvelopePhase::Attack) << "attack 0 steps by one per frame";
    // The stop itself switches the channels to Off and leaves a release note for each in the live
    // line. The next frame step plays that line, although the score is stopped, and turns it into
    // a real release.
    stop_score_playing(t, chip);
    EXPECT_EQ(reg(7), 255);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(s.live_line.cell[c].note, kNoteRelease);
        EXPECT_EQ(run(c).env_state, EnvelopePhase::Off);
    }
    frame();
    // Release 20 takes 21 per frame from a level a little above 100, so one step later the phase
    // is still Release. At level 0 it would end in Off at once, as the next test shows.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(run(c).env_state, EnvelopePhase::Release) << "channel " << c;
    EXPECT_EQ(s.live_line.cell[0].note, 0);
}

TEST_F(SequencerTest, ReleaseOnASilentChannelEndsInTheSameFrame)
{
    plain(2);
    live_note(0, 49, 2);
    // With the level forced to 0 the release has nothing to fade, so it must finish within the
    // frame step that starts it.
    run(0).env_level = 0;
    // The repeat counters are set to a value other than 0 by hand, so that the zero sum at the end
    // proves that switching off clears them.
    run(0).arp_times_left = run(0).vib_times_left = run(0).amp_times_left = 3;
    run(0).nb_times_left = run(0).tb_times_left = 3;
    s.live_line.cell[0].note = kNoteRelease;
    frame();
    EXPECT_EQ(run(0).env_state, EnvelopePhase::Off);
    EXPECT_EQ(run(0).arp_times_left + run(0).vib_times_left + run(0).amp_times_left + run(0).nb_times_left +
                  run(0).tb_times_left,
              0);
}

TEST_F(SequencerTest, ToneAndNoiseDelays)
{
    // Delays 0 and 1 both switch at the first frame step, delay d at frame d.
    struct Case { uint8_t delay; int frame_of_switch; };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {5, 5}};
    for (const Case& c : cases) {
        // Tone starts on and goes off, noise starts off and comes on, both after the same delay;
        // one run thus checks the two directions.
        InstrumentRecord& i = plain(2);
        i.tone_on = 1;
        i.tone_after_delay = 0;
        i.tone_delay = c.delay;
        i.noise_on = 0;
        i.noise_after_delay = 1;
        i.noise_delay = c.delay;
        live_note(0, 49, 2);
        // live_note has already run the first frame step, so the count starts at 1. The limit of
        // 20 ends the loop if the tone is not switched at all.
        int frames = 1;
        while ((s.mixer_image & 1) != 0 && frames < 20) {
            frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.frame_of_switch) << "tone delay " << int(c.delay);
        // For channel A, bit 0 of the mixer image is the tone and bit 3 the noise.
        EXPECT_EQ(s.mixer_image & 8, 8) << "noise switched on with the same delay " << int(c.delay);
        EXPECT_EQ(run(0).tone_delay_count, -1);
    }
}

TEST_F(SequencerTest, EnvelopeDecayToASustainAboveTheLevel)
{
    struct Case { const char* name; uint8_t hold; std::vector<int> levels; };
    // The attack carries 250 past the top, where it is capped at 255. The decay would reach 214
    // but stops at the sustain level of 240. Without hold the release follows from there, 10 per
    // frame: 230, 220.
    const Case cases[] = {
        {"no hold: release from the sustain level", 0, {255, 240, 230, 220}},
        {"hold", 1, {255, 240, 240, 240}},
    };
    for (const Case& c : cases) {
        InstrumentRecord& i = plain(2);
        i.start_volume = 250;
        i.attack = 40;
        i.decay = 40;    // 255 - 41 = 214, below the sustain
        i.sustain = 240;
        i.sustain_hold = c.hold;
        i.release = 9;
        live_note(0, 49, 2);
        // The first entry is the level after the frame step inside live_note, so three more frames
        // give the four levels.
        std::vector<int> levels{run(0).env_level};
        for (int f = 0; f < 3; ++f) {
            frame();
            levels.push_back(run(0).env_level);
        }
        EXPECT_EQ(levels, c.levels) << c.name;
        // The volume is the upper four bits of the level: 240 gives 15, 220 gives 13.
        EXPECT_EQ(run(0).env_volume, levels.back() / 16);
    }
}

TEST_F(SequencerTest, BuzzerLength)
{
    struct Case { uint8_t length; int frames_sounding; };
    // A length of n sounds for n - 1 frames, as the frame step that starts the note already
    // counts; length 1 is therefore not heard. Length 0 does not mean silence but the longest run,
    // 65535 frames.
    const Case cases[] = {{1, 0}, {2, 1}, {255, 254}, {0, 65535}};
    for (const Case& c : cases) {
        InstrumentRecord& i = plain(2);
        i.buzzer_on = 1;
        i.buzzer_length = c.length;
        live_note(0, 49, 2);
        // A buzzer_volume of 16 marks a sounding buzzer. The frame step inside live_note is
        // counted here, before the loop.
        int sounding = run(0).buzzer_volume == 16 ? 1 : 0;
        // The limit lies above 65535, so the longest case ends by itself, and a buzzer that went
        // on for ever would give a wrong count instead of hanging the test.
        for (int f = 0; f < 70000 && run(0).buzzer_volume == 16; ++f) {
            frame();
            sounding += run(0).buzzer_volume == 16;
        }
        EXPECT_EQ(sounding, c.frames_sounding) << "length " << int(c.length);
    }
}

TEST_F(SequencerTest, Slides)
{
    plain(2);
    live_note(0, 49, 2);
    const uint16_t from = run(0).note_period;   // 240

    // 4 is the speed, in period units per frame, and 1 the distance, which takes the period from
    // 240 to 224.
    s.live_line.cell[0] = {0, 0, kCommandSlideUp, 4, 1};   // to period 224
    frame();
    // The note period jumps to the target at once, and slide_offset holds what is still missing.
    // The pitch heard is their sum: 224 + 12 = 236 after the first step, then 232, 228 and 224.
    EXPECT_EQ(run(0).note_period, 224);
    EXPECT_EQ(run(0).slide_distance, 16);
    std::vector<int> sums{run(0).note_period + run(0).slide_offset};
    for (int f = 0; f < 3; ++f) {
        frame();
        sums.push_back(run(0).note_period + run(0).slide_offset);
    }
    EXPECT_EQ(sums, (std::vector<int>{from - 4, from - 8, from - 12, 224}))
        << "the pitch starts where it was and moves 4 per frame from the same frame step on";
    // The fourth step brings the offset to 0 but leaves the state on Up; only the step after it
    // notices the end and clears the state.
    EXPECT_EQ(run(0).slide_state, Slide::Up);
    frame();
    EXPECT_EQ(run(0).slide_state, Slide::None);

    // At speed 0 the target is set to 240 but the offset stays at -16, so the sum remains at the
    // old 224 and the slide is still running after 50 frames.
    s.live_line.cell[0] = {0, 0, kCommandSlideDown, 0, 1};   // speed 0 never ends
    frame();
    for (int f = 0; f < 50; ++f)
        frame();
    EXPECT_EQ(run(0).slide_state, Slide::Down);
    EXPECT_EQ(run(0).slide_offset, 224 - 240);

    // This command replaces the slide still running above. With no distance to cover, it clears
    // the offset and ends within the same frame step.
    s.live_line.cell[0] = {0, 0, kCommandSlideUp, 5, 0};   // distance 0 ends at once
    frame();
    EXPECT_EQ(run(0).slide_state, Slide::None);
    EXPECT_EQ(run(0).slide_offset, 0);
}

TEST_F(SequencerTest, NoteIndicesOutsideTheTables)
{
    struct Case { const char* name; uint8_t note; uint8_t transpose; uint8_t key_lock; uint8_t index; uint16_t period; };
    // The index is note - 1 + transpose, held in a byte, less 97 if it is above 96: 107 gives 106
    // - 97 = 9, and 1 with -36 gives 220 - 97 = 123. The stored index may lie outside the table;
    // only the period look-up is clamped to entry 95, hence the 16. With key lock the transpose
    // replaces the note, so 97 gives index 96.
    const Case cases[] = {
        {"C-0", 1, 0, 0, 0, 3840},
        {"highest note", 96, 0, 0, 95, 16},
        {"typed above 96 wraps by 97", 107, 0, 0, 9, 2304},
        {"index 96 clamps", 96, 1, 0, 96, 16},
        {"negative sum wraps to a byte and clamps", 1, uint8_t(-36), 0, 123, 16},
        {"key lock takes the transpose as note", 60, 97, 1, 96, 16},
        {"key lock note 1", 60, 1, 1, 0, 3840},
    };
    for (const Case& c : cases) {
        InstrumentRecord& i = plain(2);
        i.tone_transpose = c.transpose;
        i.key_lock = c.key_lock;
        // live_note sets the instrument number to 255 each time; here the record of instrument 2
        // changes from case to case while its number stays the same.
        live_note(0, c.note, 2);
        EXPECT_EQ(run(0).note_index, c.index) << c.name;
        EXPECT_EQ(run(0).note_period, c.period) << c.name;
        tick();
        EXPECT_EQ(reg(0) | reg(1) << 8, c.period) << c.name;
    }
}

TEST_F(SequencerTest, RestSilencesTheChannel)
{
    InstrumentRecord& i = plain(2);
    live_note(0, 49, 2);
    tick();
    // The channel must be heard first, or the zero volume after the rest would prove nothing.
    ASSERT_EQ(reg(8), 15);
    live_note(0, kNoteRest, 0);
    tick();
    EXPECT_EQ(reg(8), 0);
    EXPECT_EQ(chip.wave_volume[0], 0);

    // The buzzer is switched on in the record itself. The notes below carry instrument 0, so the
    // channel stays on instrument 2 and picks the change up.
    i.buzzer_on = 1;
    live_note(0, kNoteRest, 0);
    tick();
    EXPECT_EQ(reg(8), 0) << "no buzzer either";
    live_note(0, 49, 0);
    tick();
    // 16 is bit 4 of the volume register, which on the YM2149 hands the level over to the hardware
    // envelope; that envelope is the buzzer.
    EXPECT_EQ(reg(8), 16) << "the next note sounds";
}

TEST_F(SequencerTest, PlayCommandsSetTheRange)
{
    using B = BlockState;
    struct Case { const char* name; PlayFrom from; BlockState block_state; int start, line, end; };
    const Case cases[] = {
        {"from start", PlayFrom::Start, B::Marked, 0, 0, 40},
        {"mark start, block", PlayFrom::MarkStart, B::Marked, 8, 8, 13},
        {"mark start, no block", PlayFrom::MarkStart, B::Begun, 0, 0, 40},
        {"cursor", PlayFrom::Cursor, B::Marked, 0, 10, 40},
        {"cursor mark, block", PlayFrom::CursorMark, B::Marked, 8, 10, 13},
        {"cursor mark, no block", PlayFrom::CursorMark, B::None, 0, 10, 40},
    };
    for (const Case& c : cases) {
        // The previous case left the transport playing, and each command is to be seen from a
        // stop.
        chip.playing = PlayState::Stopped;
        s.score_length = 40;
        s.cursor_line = 10;
        s.block_start = 8;
        s.block_end = 12;
        s.block_state = c.block_state;
        play_score(t, chip, c.from);
        EXPECT_EQ(s.play_range_start, c.start) << c.name;
        EXPECT_EQ(s.play_line, c.line) << c.name;
        EXPECT_EQ(s.play_range_end, c.end) << c.name;
        EXPECT_EQ(chip.playing, PlayState::Playing) << c.name;
        EXPECT_TRUE(s.override_pending) << c.name;
    }
}

TEST_F(SequencerTest, PlayButtons)
{
    s.score_length = 40;
    s.cursor_line = 10;
    s.block_start = 8;
    s.block_end = 12;
    s.block_state = BlockState::Marked;
    // From a stop the button plays the marked block and returns its first line. Its range ends at
    // 12, while PlayFrom::MarkStart gives 13 for the same block. Pressed again while playing, it
    // restarts at the cursor and returns -1.
    EXPECT_EQ(play_button(t, chip), 8);
    EXPECT_EQ(s.play_line, 8);
    EXPECT_EQ(s.play_range_end, 12) << "the block's last line is not played";
    EXPECT_EQ(play_button(t, chip), -1);
    EXPECT_EQ(s.play_line, 10) << "while playing: from the cursor";

    chip.playing = PlayState::Stopped;
    main_play_button(t, chip);
    EXPECT_EQ(s.play_range_start, 10);
    EXPECT_EQ(s.play_line, 0);
    EXPECT_EQ(s.cursor_line, 0);
    EXPECT_EQ(s.play_range_end, 40);
}

TEST_F(SequencerTest, StopRewindAndPause)
{
    s.score_length = 40;
    s.line_speed = 0;
    play_score(t, chip, PlayFrom::Start);
    for (int f = 0; f < 5; ++f)
        frame();
    s.score_follow = true;
    EXPECT_EQ(stop_score_playing(t, chip), 5);
    EXPECT_EQ(chip.playing, PlayState::Stopped);

    play_score(t, chip, PlayFrom::Start);
    for (int f = 0; f < 5; ++f)
        frame();
    rewind_score(t, chip);
    EXPECT_EQ(s.play_line, 0);
    EXPECT_EQ(chip.playing, PlayState::Playing) << "a playing score goes on from the new line";
    s.block_state = BlockState::Marked;
    s.block_start = 7;
    rewind_score(t, chip);
    EXPECT_EQ(s.play_line, 7);

    // A paused score stands still and sounds only its live line.
    main_pause_button(t, chip);
    EXPECT_EQ(chip.playing, PlayState::Paused);
    const int line = s.play_line;
    for (int f = 0; f < 5; ++f)
        frame();
    EXPECT_EQ(s.play_line, line);
    EXPECT_EQ(run(0).env_state, EnvelopePhase::Off);
}

TEST_F(SequencerTest, SoundSpeedButtons)
{
    // Each length is 40106 divided by the speed and rounded down: 40106 / 3 = 13368.67 gives
    // 13368.
    const int expected[] = {40106, 20053, 13368, 10026, 8021, 6684};
    // The speed starts at 6, so five steps reach 1 and the other three check that it stops there.
    // In the loop below, the last step up from 6 checks the upper end the same way.
    for (int k = 0; k < 8; ++k)
        change_sound_speed(t, chip, -1);
    EXPECT_EQ(s.sound_speed, 1);
    for (int speed = 1; speed <= 6; ++speed) {
        EXPECT_EQ(chip.hook.engine_tick_length, expected[speed - 1]) << "speed " << speed;
        change_sound_speed(t, chip, +1);
    }
    EXPECT_EQ(s.sound_speed, 6);
}

TEST_F(SequencerTest, InstrumentFollowWatchesTheCursorChannel)
{
    cell(0, 1).instrument = 7;
    cell(2, 0).instrument = 3;
    s.instrument_follow = true;
    s.cursor_column = 17;   // channel B
    s.current_instrument = 1;
    s.line_speed = 0;
    play_score(t, chip, PlayFrom::Start);
    frame();
    EXPECT_EQ(s.current_instrument, 7);
    s.cursor_column = 30;   // channel C: nothing above
    // If nothing is found in the cursor's channel, the current instrument stays as it is and is
    // not cleared.
    frame();
    EXPECT_EQ(s.current_instrument, 7);
    s.cursor_column = 0;
    frame();
    EXPECT_EQ(s.current_instrument, 3);
}

TEST_F(SequencerTest, ScoreFollowAndTheEndOfAFullScore)
{
    s.score_follow = true;
    s.play_line = 9;
    EXPECT_FALSE(score_follow_step(t, chip, 3)) << "not playing";
    chip.playing = PlayState::Playing;
    // The last argument is the line followed so far. If it equals play_line there is nothing to
    // do; if it differs, the cursor moves to play_line and the step reports the change.
    EXPECT_FALSE(score_follow_step(t, chip, 9));
    EXPECT_TRUE(score_follow_step(t, chip, 3));
    EXPECT_EQ(s.cursor_line, 9);

    // Playing from the "End" line of a 4096-line score reads an empty line.
    s.score_length = kScoreLineCount;
    // This index is one past the last stored line, so the read must not go to the score array. The
    // range ends at the same value, so the next line wraps to 0.
    s.cursor_line = kScoreLineCount;
    s.line_speed = 0;
    play_score(t, chip, PlayFrom::Cursor);
    frame();
    EXPECT_EQ(s.play_line, 0);
}

}  // namespace
}  // namespace korvel::test
