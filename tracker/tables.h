// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tracker's tables: the score, the instruments and their names, the synth
// waves, the per-channel runtime records and the sequencer's registers. All
// fixed-size; one `Tracker` lives in the engine for the whole run.
//
// A few values the chip step reads live in the chip instead of here:
// `playing` (Chip::playing), `tracker_mode` and `engine_tick_length`
// (Chip::hook) and the mute flags (Chip::channel_mute).
//
// Threading: the sound thread reads and writes these tables inside the
// tracker hook of every frame; the window thread edits, loads and commands
// them. Both sides hold the engine mutex (engine/engine.h).

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

inline constexpr int kScoreLineCount = 4096;
inline constexpr int kInstrumentCount = 255;     // numbered 1..255
inline constexpr int kBlankInstrument = 256;     // the always-zero record behind 255
inline constexpr int kInstrumentNameCount = 256; // numbered 1..256
inline constexpr int kLastEditorInstrument = 254; // the editor and the banks reach 1..254
inline constexpr int kNameLength = 32;
inline constexpr int kSynthWaveCount = 32;
inline constexpr int kPwmWaveCount = 56;
inline constexpr int kWaveLength = 16;
inline constexpr int kNoteCount = 96;            // entries of the period tables
inline constexpr int kScoreViewRows = 30;         // rows of the score view
inline constexpr int kCompactScoreViewRows = 20;  // in the window's compact layout

// Note codes of a score cell.
inline constexpr uint8_t kNoNote = 0;
inline constexpr uint8_t kHighestNote = 96;       // 1..96 are notes, 1 = C of octave 0
inline constexpr uint8_t kHighestTypedNote = 107; // the editor reaches up to A#8 (typed, then transposed)
inline constexpr uint8_t kNoteRelease = 253;      // "Rel"
inline constexpr uint8_t kNoteRest = 254;         // "Rst"
inline constexpr uint8_t kNoteEnd = 255;          // end of a channel in a score file

// Command codes of a score cell.
inline constexpr uint8_t kCommandNone = 0;
inline constexpr uint8_t kCommandSpeed = 1;
inline constexpr uint8_t kCommandVolumeCut = 2;
inline constexpr uint8_t kCommandSlideUp = 3;
inline constexpr uint8_t kCommandSlideDown = 4;   // and every value above

// Instrument types.
inline constexpr uint8_t kInstStandard = 0;
inline constexpr uint8_t kInstSynth = 1;
inline constexpr uint8_t kInstSample = 2;

// Table end marker of the arpeggio, period-offset and volume tables.
inline constexpr int8_t kTableEnd = -128;
inline constexpr uint8_t kAmpTableEnd = 0x80;

// The score block of the editor: none, its first line set, or marked from
// block_start to block_end.
enum class BlockState : int32_t { None = 0, Begun = 1, Marked = 2 };

// The table the step editor shows.
enum class StepTable : int32_t { Vibrato = 0, Arpeggio = 1 };

// What the 16-step graph shows: the volume table's steps or the synth wave.
enum class WaveView : uint8_t { AmpSteps = 0, SynthWave = 3 };

// A channel's volume envelope: its phase, attack first.
enum class EnvelopePhase : uint8_t { Off = 0, Release = 1, Decay = 2, Attack = 3 };

// A slide command in force on a channel.
enum class Slide : uint8_t { None = 0, Up = 1, Down = 2 };

// Where the pulse-width sweep runs through its wave.
enum class PwmDirection : uint8_t { Rising = 0, Falling = 1 };

// Start value of sound_speed and the engine tick length it gives.
inline constexpr int kSoundSpeedMin = 1;
inline constexpr int kSoundSpeedMax = 6;

// Clock units per engine tick for a sound speed 1..6: 40106 div speed.
constexpr int32_t engine_tick_length_for(int sound_speed) { return 40106 / sound_speed; }

// One channel's cell of a score line.
struct ScoreCell {
    uint8_t note = 0;        // 0 none, 1..96 (up to 107 typed), 253 Rel, 254 Rst
    uint8_t instrument = 0;  // 0 keep the channel's instrument
    uint8_t command = 0;     // 0 none, 1 speed, 2 volume cut, 3 slide up, 4+ slide down
    uint8_t param1 = 0;      // slide speed
    uint8_t param2 = 0;      // speed, volume cut or slide distance
};
static_assert(sizeof(ScoreCell) == 5);

// One line of the score: cells A, B, C and a spare byte that stays 0.
struct ScoreLine {
    ScoreCell cell[3];
    uint8_t spare = 0;

    // The line speed the line's speed commands set (a later channel wins), or -1.
    int speed_set() const
    {
        int speed = -1;
        for (const ScoreCell& c : cell)
            if (c.command == kCommandSpeed) speed = c.param2;
        return speed;
    }

    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};
static_assert(sizeof(ScoreLine) == 16);
static_assert(offsetof(ScoreLine, cell) == 0 && offsetof(ScoreLine, spare) == 15);

// A length-prefixed name of at most 32 8-bit characters (33 bytes).
struct NameField {
    uint8_t length = 0;
    char text[kNameLength] = {};

    std::string_view view() const { return {text, length <= kNameLength ? length : size_t(kNameLength)}; }
    // Stores s cut to 32 characters; the bytes after it become 0.
    void assign(std::string_view s);
    bool empty() const { return length == 0; }
};
static_assert(sizeof(NameField) == 33);

// An instrument: 128 bytes, little-endian, exactly as stored in the
// instrument and bank files.
struct InstrumentRecord {
    uint8_t inst_type = 0;               // 0x00 0 Standard, 1 Synth Sound, 2 Sample Sound
    uint8_t tone_transpose = 0;          // 0x01 signed semitones, or note code with key lock
    uint8_t key_lock = 0;                // 0x02
    int8_t tone_finetune = 0;            // 0x03
    uint8_t tone_on = 0;                 // 0x04
    uint8_t tone_delay = 0;              // 0x05
    uint8_t tone_after_delay = 0;        // 0x06
    uint8_t noise_on = 0;                // 0x07
    uint8_t noise_delay = 0;             // 0x08
    uint8_t noise_after_delay = 0;       // 0x09
    uint8_t inst_volume = 0;             // 0x0a 0..15
    uint8_t start_volume = 0;            // 0x0b
    uint8_t attack = 0;                  // 0x0c
    uint8_t decay = 0;                   // 0x0d
    uint8_t sustain = 0;                 // 0x0e
    uint8_t sustain_hold = 0;            // 0x0f
    uint8_t release = 0;                 // 0x10
    uint8_t buzzer_on = 0;               // 0x11
    uint8_t wave_transpose = 0;          // 0x12
    uint8_t wave_restart = 0;            // 0x13
    uint8_t wave_number = 0;             // 0x14 buzzer shape, synth or sample wave
    uint8_t tone_restart = 0;            // 0x15
    uint8_t buzzer_length = 0;           // 0x16 0 = 65535 frames
    uint8_t noise_freq = 0;              // 0x17
    uint16_t arp_times = 0;              // 0x18
    uint8_t arp_delay = 0;               // 0x1a
    uint8_t arp_speed = 0;               // 0x1b
    int8_t arp_steps[8] = {};            // 0x1c
    uint8_t arp_buzzer_retrigger = 0;    // 0x24
    uint8_t arp_speed_delay = 0;         // 0x25
    uint8_t arp_speed_changes = 0;       // 0x26
    uint8_t arp_speed_interval = 0;      // 0x27
    int8_t arp_speed_add = 0;            // 0x28
    uint8_t vib_delay = 0;               // 0x29
    uint16_t vib_times = 0;              // 0x2a
    uint8_t vib_speed = 0;               // 0x2c
    int8_t vib_steps[16] = {};           // 0x2d
    uint8_t vib_speed_delay = 0;         // 0x3d
    uint8_t vib_speed_changes = 0;       // 0x3e
    uint8_t vib_speed_interval = 0;      // 0x3f
    int8_t vib_speed_add = 0;            // 0x40
    uint8_t amp_delay = 0;               // 0x41
    uint16_t amp_times = 0;              // 0x42
    uint8_t amp_speed = 0;               // 0x44
    uint8_t amp_steps[16] = {};          // 0x45
    uint8_t amp_speed_delay = 0;         // 0x55
    uint8_t amp_speed_changes = 0;       // 0x56
    uint8_t amp_speed_interval = 0;      // 0x57
    int8_t amp_speed_add = 0;            // 0x58
    uint8_t noise_bend_delay = 0;        // 0x59
    uint16_t noise_bend_times = 0;       // 0x5a
    uint8_t noise_bend_way = 0;          // 0x5c
    uint8_t noise_bend_speed = 0;        // 0x5d
    uint8_t noise_bend_rate = 0;         // 0x5e
    uint8_t noise_bend_depth = 0;        // 0x5f
    uint8_t noise_bend_mode = 0;         // 0x60
    uint8_t noise_bend_add = 0;          // 0x61
    uint16_t tone_bend_times = 0;        // 0x62
    uint8_t tone_bend_delay = 0;         // 0x64
    uint8_t tone_bend_way = 0;           // 0x65
    uint8_t tone_bend_speed = 0;         // 0x66
    uint8_t tone_bend_rate = 0;          // 0x67
    uint16_t tone_bend_depth = 0;        // 0x68
    uint8_t tone_bend_mode = 0;          // 0x6a
    uint8_t tone_bend_add_mode = 0;      // 0x6b 0 OFF, 1 Inc, 2 Dec
    uint8_t tone_bend_add = 0;           // 0x6c
    uint8_t tone_bend_bound = 0;         // 0x6d
    int8_t wave_finetune = 0;            // 0x6e
    uint8_t tone_bend_repeat_delay = 0;  // 0x6f
    uint8_t tone_bend_amp_sync = 0;      // 0x70
    uint8_t tb_rdelay_mod_delay = 0;     // 0x71
    int8_t tb_rdelay_mod_add = 0;        // 0x72
    uint8_t tb_depth_mod_delay = 0;      // 0x73
    int8_t tb_depth_mod_add = 0;         // 0x74
    uint8_t tb_rate_mod_delay = 0;       // 0x75
    int8_t tb_rate_mod_add = 0;          // 0x76
    uint8_t tb_add_mod_delay = 0;        // 0x77
    int8_t tb_add_mod_add = 0;           // 0x78
    uint8_t pwm_wave = 0;                // 0x79 pulse-width wave + 1, 0 = synth wave
    uint8_t pwm_speed = 0;               // 0x7a
    uint8_t reserved[5] = {};            // 0x7b

    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};

// The in-memory record is the file layout: the words are little-endian and
// every word sits on an even offset, so no packing is needed.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(InstrumentRecord) == 128);
static_assert(offsetof(InstrumentRecord, noise_freq) == 0x17);
static_assert(offsetof(InstrumentRecord, arp_times) == 0x18);
static_assert(offsetof(InstrumentRecord, arp_steps) == 0x1c);
static_assert(offsetof(InstrumentRecord, arp_buzzer_retrigger) == 0x24);
static_assert(offsetof(InstrumentRecord, vib_times) == 0x2a);
static_assert(offsetof(InstrumentRecord, vib_steps) == 0x2d);
static_assert(offsetof(InstrumentRecord, vib_speed_add) == 0x40);
static_assert(offsetof(InstrumentRecord, amp_times) == 0x42);
static_assert(offsetof(InstrumentRecord, amp_steps) == 0x45);
static_assert(offsetof(InstrumentRecord, amp_speed_add) == 0x58);
static_assert(offsetof(InstrumentRecord, noise_bend_times) == 0x5a);
static_assert(offsetof(InstrumentRecord, noise_bend_add) == 0x61);
static_assert(offsetof(InstrumentRecord, tone_bend_times) == 0x62);
static_assert(offsetof(InstrumentRecord, tone_bend_depth) == 0x68);
static_assert(offsetof(InstrumentRecord, tone_bend_bound) == 0x6d);
static_assert(offsetof(InstrumentRecord, wave_finetune) == 0x6e);
static_assert(offsetof(InstrumentRecord, tb_add_mod_add) == 0x78);
static_assert(offsetof(InstrumentRecord, pwm_wave) == 0x79);
static_assert(offsetof(InstrumentRecord, pwm_speed) == 0x7a);
static_assert(offsetof(InstrumentRecord, reserved) == 0x7b);

// What one channel is playing: loaded from the instrument at a note start,
// advanced by the frame step and the engine tick.
struct ChannelRuntime {
    uint8_t note_index = 0;
    uint8_t instrument_number = 0;   // 255 also forces the next instrument cell to load
    int16_t tone_delay_count = 0;    // -1 = done
    uint16_t note_period = 0;
    int16_t noise_delay_count = 0;   // -1 = done
    uint8_t env_level = 0;
    uint8_t env_volume = 0;
    EnvelopePhase env_state = EnvelopePhase::Off;
    uint8_t env_hold = 0;
    uint16_t wave_period = 0;
    uint8_t wave_note_index = 0;
    uint8_t buzzer_volume = 0;       // 16 while the buzzer sounds, 0 after
    int16_t buzzer_count = 0;
    bool rest = false;               // after a "Rst" note: the channel stays silent

    // Arpeggio table.
    uint8_t arp_delay_count = 0;
    uint16_t arp_times_left = 0;
    uint8_t arp_speed = 0;
    int8_t arp_speed_count = 0;
    uint8_t arp_index = 0;
    int8_t arp_speed_delay_count = 0;      // 128..255 as loaded: never reaches 0
    uint8_t arp_speed_changes_left = 0;
    int8_t arp_speed_interval_count = 0;

    // Period-offset table.
    uint16_t vib_times_left = 0;
    uint8_t vib_delay_count = 0;
    uint8_t vib_speed = 0;
    int8_t vib_speed_count = 0;
    uint8_t vib_index = 0;
    int8_t vib_speed_delay_count = 0;      // 128..255 as loaded: never reaches 0
    uint8_t vib_speed_changes_left = 0;
    int8_t vib_speed_interval_count = 0;
    int16_t vib_offset = 0;

    // Volume table.
    uint8_t amp_delay_count = 0;
    uint16_t amp_times_left = 0;
    uint8_t amp_speed = 0;
    int8_t amp_speed_count = 0;
    uint8_t amp_index = 0;
    int8_t amp_speed_delay_count = 0;      // 128..255 as loaded: never reaches 0
    uint8_t amp_speed_changes_left = 0;
    int8_t amp_speed_interval_count = 0;
    uint8_t amp_value = 0;           // attenuation step 0..15

    // Noise sweep.
    uint8_t nb_delay_count = 0;
    uint16_t nb_times_left = 0;
    int8_t nb_speed_count = 0;
    uint8_t nb_way = 0;
    uint8_t nb_offset = 0;
    uint8_t nb_base = 0;
    uint8_t nb_progress = 0;

    uint8_t arp_retrigger = 0;

    // Tone sweep.
    uint8_t tb_delay_count = 0;
    uint16_t tb_times_left = 0;
    uint8_t tb_way = 0;
    int8_t tb_speed_count = 0;
    uint8_t tb_rate = 0;
    uint8_t tb_add = 0;
    uint8_t tb_speed = 0;
    int16_t tb_base_offset = 0;
    uint16_t tb_progress = 0;
    bool amp_frozen = false;
    int16_t tb_offset = 0;
    bool tb_new_pass = false;

    // Line commands.
    uint8_t volume_cut = 0;
    Slide slide_state = Slide::None;
    int16_t slide_distance = 0;
    int16_t slide_progress = 0;
    uint8_t slide_speed = 0;
    int16_t slide_offset = 0;

    // Tone-sweep parameter drift.
    int8_t tb_rdelay_mod_count = 0;
    int8_t tb_rate_mod_count = 0;
    int8_t tb_depth_mod_count = 0;
    int8_t tb_add_mod_count = 0;
    uint8_t tb_repeat_delay = 0;
    uint16_t tb_depth = 0;

    // Pulse-width sweep.
    int8_t pwm_count = 0;
    uint8_t pwm_index = 0;
    PwmDirection pwm_direction = PwmDirection::Rising;
};

// The tone and buzzer periods the notes play at, by note index: the
// score's own table, or an equal temperament (tracker/tuning.h).
struct PeriodTables {
    uint16_t note[kNoteCount];
    uint16_t buzzer[kNoteCount];
};
// The score's own tables (note_periods, buzzer_periods below).
PeriodTables score_period_tables();

// The sequencer's and the editor's shared scalars.
struct TrackerState {
    // Song and play position.
    int32_t score_length = 64;          // 1..4096
    int32_t play_line = 0;
    int32_t play_range_start = 0;
    int32_t play_range_end = 16;
    uint16_t line_speed = 4;            // frames per line minus 1
    int16_t line_countdown = 0;
    bool fast_forward = false;          // a new line every frame
    int32_t sound_speed = 6;            // engine ticks per frame, 1..6

    // Instruments in force and the chip values the engine assembles.
    uint8_t channel_instrument[3] = {1, 1, 1};   // instrument numbers 1..255
    uint8_t mixer_image = 0;            // bits 0..2 tone A..C, 3..5 noise A..C; 1 = on
    uint8_t noise_period_out = 0;
    uint16_t envelope_period_out = 0;
    uint8_t last_buzzer_shape = 0;
    ScoreLine live_line;                // typed notes, played once while stopped
    uint8_t override_instruments[3] = {};
    bool override_pending = false;

    // Editor.
    int32_t block_start = 0;
    int32_t block_end = 0;
    BlockState block_state = BlockState::None;
    int32_t cursor_line = 0;
    int32_t cursor_column = 0;          // 0..37
    int32_t cursor_field_kind = 0;      // 0 note, 1 high hex digit, 2 low hex digit
    int32_t cursor_byte = 0;
    int32_t cursor_row = 16;            // view row of the cursor line, 0..29
    int32_t scroll_position = 0;        // where the window's score scroll bar stands
    int32_t bar_size = 16;              // 1..48
    int32_t key_jump = 1;               // 0..24
    int32_t octave = 3;                 // 0..6
    uint8_t current_instrument = 1;     // 1..254
    bool score_edit = false;
    bool instrument_edit = false;
    bool score_follow = false;
    bool instrument_follow = false;
    bool copy_instrument_mode = false;  // "Copy Instruments" pressed once: the next press copies
    uint8_t copy_source = 0;            // instrument remembered by the first "Copy Instruments"
    bool compact_layout = false;
    bool typing_in_field = false;
    bool ctrl_held = false;
    int32_t last_note_key = 0;
    // The MIDI notes held down, by the channel each went to (-1: none): the
    // notes of a chord take the channels from the cursor's on.
    int32_t midi_held[3] = {-1, -1, -1};

    // The instrument view.
    int32_t list_row = 5;               // list row (0-based) of current_instrument; 2 in the compact layout
    StepTable step_table_mode = StepTable::Vibrato;
    WaveView wave_view = WaveView::AmpSteps;

    // The periods the notes play at.
    PeriodTables periods = score_period_tables();

    bool block_complete() const { return block_state == BlockState::Marked; }
};

// The song's three names, as stored in a score file.
struct ScoreNames {
    NameField song_name;
    NameField composer;
    NameField converter;
};

// Every table of the tracker in one record.
struct Tracker {
    ScoreLine score_lines[kScoreLineCount] = {};
    // Instrument n (1..255) is record n - 1; record 255 is the blank record.
    InstrumentRecord instruments[kInstrumentCount + 1] = {};
    // Name n (1..256) is entry n - 1.
    NameField instrument_names[kInstrumentNameCount] = {};
    uint8_t synth_waves[kSynthWaveCount][kWaveLength] = {};
    ChannelRuntime channel_runtime[3] = {};
    TrackerState state;
    ScoreNames names;

    // Instrument n, 1..256 (256 is the blank record).
    InstrumentRecord& instrument(unsigned n) { return instruments[(n - 1) & 255]; }
    const InstrumentRecord& instrument(unsigned n) const { return instruments[(n - 1) & 255]; }
    NameField& instrument_name(unsigned n) { return instrument_names[(n - 1) & 255]; }
    const NameField& instrument_name(unsigned n) const { return instrument_names[(n - 1) & 255]; }
    // The record channel c plays.
    const InstrumentRecord& channel_record(int c) const { return instrument(state.channel_instrument[c]); }
};

// Tone periods of notes 1..96 (index = note code - 1 after transposition).
extern const uint16_t note_periods[kNoteCount];
// Envelope periods for the buzzer, same indexing.
extern const uint16_t buzzer_periods[kNoteCount];
// The 56 constant pulse-width waves of 16 levels.
using PwmTable = std::array<std::array<uint8_t, kWaveLength>, kPwmWaveCount>;
extern const PwmTable pwm_waves;

// Period-table index for a note index of any value: 0..95.
constexpr unsigned clamp_note_index(int index) { return index < 0 ? 0u : index > 95 ? 95u : unsigned(index); }

}  // namespace korvel
