/*
 * Fills a Tracker with built-in content: a bank of ten instruments with two synth waves, and an
 * eight-bar score that plays part of that bank. put_demo_song runs put_default_bank first and then
 * writes cells that refer to the instruments by preset number. The presets are built on cleared
 * records, with small helpers for the settings they share, so a helper has to run before the lines
 * that adjust its values. Notes are written as text and become note codes in note_of_name, where
 * unreadable text gives the code for no note.
 */
#include "tracker/presets.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace korvel::tracker {

namespace {

// A held sound: full at once, down to a sustain level it keeps until the
// release.
void held(InstrumentRecord& i, uint8_t volume, uint8_t sustain, uint8_t release)
{
    i.inst_volume = volume;
    i.start_volume = 255;
    // With 255 the attack is over in the first envelope frame, whatever the start volume.
    i.attack = 255;
    // The sequencer takes decay + 1 off the level per frame: with 3, the fall from 255 to a
    // sustain of 200 takes 14 frames.
    i.decay = 3;
    i.sustain = sustain;
    // Copied to env_hold at the end of the decay, which freezes the level until a release cell
    // clears it. Without it the level would go straight on into the release.
    i.sustain_hold = 1;
    i.release = release;
}

void tone(InstrumentRecord& i) { i.tone_on = i.tone_after_delay = 1; }

// Writes the values and then the end mark. Values beyond the array are dropped, and when they fill
// it exactly no mark is written. Entries after the mark keep their old contents.
template <typename T, size_t N>
void table(T (&steps)[N], std::initializer_list<int> values, T end)
{
    size_t k = 0;
    for (int v : values)
        if (k < N) steps[k++] = static_cast<T>(v);
    if (k < N) steps[k] = end;
}

void name(Tracker& t, int n, std::string_view text) { t.instrument_name(unsigned(n)).assign(text); }

}  // namespace

void put_default_bank(Tracker& t)
{
    for (int n = 1; n <= kLastEditorInstrument; ++n) {
        // The presets below leave many fields unset and rely on the empty record for them, so this
        // has to come first.
        t.instrument(unsigned(n)) = InstrumentRecord{};
        t.instrument_name(unsigned(n)) = NameField{};
    }
    std::memset(t.synth_waves, 0, sizeof t.synth_waves);
    // Wave 0 a triangle, wave 1 a rising ramp, in volume levels.
    for (int k = 0; k < kWaveLength; ++k) {
        // Steps 0 to 7 rise 1, 3 .. 15 and steps 8 to 15 fall 15, 13 .. 1, so the peak lasts two
        // steps and the wave stays within the 4-bit volume range.
        t.synth_waves[0][k] = uint8_t(k < 8 ? 2 * k + 1 : 31 - 2 * k);
        t.synth_waves[1][k] = uint8_t(k);
    }

    // A square lead with a vibrato that comes in after a moment.
    InstrumentRecord& lead = t.instrument(preset::Lead);
    tone(lead);
    held(lead, 15, 190, 12);
    // These three replace what held() has just set. The attack adds 31 per frame, so the level
    // goes 180, 211, 242 and is capped at 255 in the third frame.
    lead.start_volume = 180;
    lead.attack = 30;
    lead.decay = 6;
    lead.vib_delay = 90;
    lead.vib_times = 60000;
    lead.vib_speed = 1;
    // The steps sum to 0, swinging equally far to both sides of the note.
    table(lead.vib_steps, {0, 1, 2, 1, 0, -1, -2, -1}, kTableEnd);
    name(t, preset::Lead, "Lead");

    // The hardware envelope as a sawtooth at the note's pitch, with the tone.
    InstrumentRecord& bass = t.instrument(preset::BuzzBass);
    tone(bass);
    bass.inst_volume = 15;
    // With the buzzer on, envelope_frame returns at once, so this preset sets no attack, decay or
    // sustain.
    bass.buzzer_on = 1;
    bass.wave_number = 0;        // sawtooth down
    bass.wave_restart = 1;
    // start_note turns this into a count of 9, and channel_frame clears the buzzer volume in the
    // tenth frame of the note.
    bass.buzzer_length = 10;
    bass.tone_restart = 1;
    name(t, preset::BuzzBass, "Buzz Bass");

    // A falling tone with a click of noise.
    InstrumentRecord& kick = t.instrument(preset::Kick);
    tone(kick);
    kick.noise_on = 1;
    // A delay of 2 applies noise_after_delay in the second frame, so the noise sounds for the
    // first frame only.
    kick.noise_delay = 2;
    kick.noise_after_delay = 0;
    kick.noise_freq = 8;
    kick.inst_volume = 15;
    kick.start_volume = 255;
    kick.attack = 255;
    // The level drops 15 per frame, from 255 to 0 in 17 frames.
    kick.decay = 14;
    kick.sustain = 0;
    kick.tone_restart = 1;
    kick.tone_bend_times = 1;
    kick.tone_bend_mode = 1;     // the tone goes off at the sweep's end
    kick.tone_bend_way = 0;      // the period grows: the pitch falls
    kick.tone_bend_rate = 40;
    kick.tone_bend_depth = 1500;
    name(t, preset::Kick, "Kick Drum");

    // Noise with a short tone at its start.
    InstrumentRecord& snare = t.instrument(preset::Snare);
    snare.tone_on = 1;
    // The kick's arrangement with the roles swapped: the tone lasts one frame and the noise
    // carries on.
    snare.tone_delay = 2;
    snare.tone_after_delay = 0;
    snare.noise_on = snare.noise_after_delay = 1;
    snare.noise_freq = 6;
    snare.inst_volume = 14;
    snare.start_volume = 255;
    snare.attack = 255;
    snare.decay = 10;
    snare.sustain = 0;
    snare.tone_restart = 1;
    snare.noise_bend_times = 1;
    snare.noise_bend_rate = 1;
    snare.noise_bend_depth = 10;
    snare.noise_bend_speed = 2;
    name(t, preset::Snare, "Noise Snare");

    InstrumentRecord& hihat = t.instrument(preset::HiHat);
    hihat.noise_on = hihat.noise_after_delay = 1;
    hihat.noise_freq = 1;
    hihat.inst_volume = 11;
    hihat.start_volume = 200;
    hihat.attack = 255;
    // 41 off per frame brings the level from 255 to 0 in seven frames.
    hihat.decay = 40;
    hihat.sustain = 0;
    name(t, preset::HiHat, "Hi-Hat");

    // Chords as arpeggios of one step per frame.
    for (const int n : {preset::MajorChord, preset::MinorChord}) {
        InstrumentRecord& chord = t.instrument(unsigned(n));
        tone(chord);
        held(chord, 13, 170, 10);
        chord.decay = 2;
        chord.arp_times = 60000;
        chord.arp_speed = 5;
        // The steps are semitones above the root: 4 is the major third, 3 the minor third and 7
        // the fifth.
        if (n == preset::MajorChord)
            table(chord.arp_steps, {0, 4, 7}, kTableEnd);
        else
            table(chord.arp_steps, {0, 3, 7}, kTableEnd);
    }
    name(t, preset::MajorChord, "Major Chord");
    name(t, preset::MinorChord, "Minor Chord");

    // Synth wave 0 played through the volume register, with a tremolo.
    InstrumentRecord& synth = t.instrument(preset::SynthWave);
    synth.inst_type = kInstSynth;
    held(synth, 14, 200, 16);
    synth.wave_number = 0;
    synth.wave_restart = 1;
    synth.amp_delay = 60;
    synth.amp_times = 60000;
    synth.amp_speed = 3;
    table(synth.amp_steps, {0, 1, 2, 3, 2, 1}, kAmpTableEnd);
    name(t, preset::SynthWave, "Synth Wave");

    // A pulse wave whose width sweeps.
    InstrumentRecord& pwm = t.instrument(preset::PulseWidth);
    pwm.inst_type = kInstSynth;
    held(pwm, 13, 220, 12);
    // A nonzero pwm_wave makes start_note take a pulse wave instead of a synth wave. Because
    // pwm_speed is nonzero too, the note starts at pwm_index, which wave_restart sets back to 0,
    // and not at pwm_wave - 1.
    pwm.pwm_wave = 1;
    pwm.pwm_speed = 2;
    pwm.wave_restart = 1;
    name(t, preset::PulseWidth, "Pulse Width");

    // A slow swell with a slow vibrato.
    InstrumentRecord& pad = t.instrument(preset::SoftPad);
    tone(pad);
    held(pad, 14, 200, 4);
    pad.start_volume = 40;
    // 11 per frame from 40 reaches full level in the 20th frame.
    pad.attack = 10;
    pad.decay = 1;
    pad.vib_delay = 30;
    pad.vib_times = 60000;
    pad.vib_speed = 3;
    table(pad.vib_steps, {0, 1, 1, 0, -1, -1}, kTableEnd);
    name(t, preset::SoftPad, "Soft Pad");
}

uint8_t note_of_name(std::string_view text)
{
    if (text == "Rel") return kNoteRelease;
    if (text == "Rst") return kNoteRest;
    if (text.size() != 3 || text == "---") return kNoNote;
    static constexpr std::string_view kNames = "C-C#D-D#E-F-F#G-G#A-A#B-";
    const size_t at = kNames.find(text.substr(0, 2));
    // Names start at even positions, so an odd match such as "-D" straddles two names and is
    // refused.
    if (at == std::string_view::npos || at % 2 != 0 || text[2] < '0' || text[2] > '8') return kNoNote;
    // "F#2" is found at 12, giving 24 + 6 + 1 = 31. "B-8" would be 108, past the highest typed
    // note, and gives no note.
    const int code = 12 * (text[2] - '0') + int(at / 2) + 1;
    return code <= kHighestTypedNote ? uint8_t(code) : kNoNote;
}

void put_demo_song(Tracker& t)
{
    put_default_bank(t);
    for (ScoreLine& line : t.score_lines)
        line = ScoreLine{};
    TrackerState& s = t.state;
    constexpr int kBar = 16;
    s.score_length = 8 * kBar;
    s.line_speed = 5;
    t.names.song_name.assign("First Steps");
    t.names.composer.assign("Korvel");
    t.names.converter.assign("");

    auto put = [&](int line, int channel, std::string_view note, int instrument) {
        ScoreCell& c = t.score_lines[line].cell[channel];
        c.note = note_of_name(note);
        // A release carries no instrument, so the channel keeps the one it is playing.
        c.instrument = c.note == kNoteRelease ? 0 : uint8_t(instrument);
    };
    // ini_score looks for speed commands in the lines at and above the start, so the speed has to
    // stand in the score as well. The chord put into this cell later sets only note and
    // instrument.
    t.score_lines[0].cell[0].command = kCommandSpeed;
    t.score_lines[0].cell[0].param2 = 5;

    // Eight bars over A minor, F, C, G, twice: chords, then a synth-wave
    // melody and the lead.
    const char* const roots[4] = {"A-2", "F-2", "C-3", "G-2"};
    const char* const chords[4] = {"A-3", "F-3", "C-4", "G-3"};
    const int chord_kind[4] = {preset::MinorChord, preset::MajorChord, preset::MajorChord, preset::MajorChord};
    for (int bar = 0; bar < 8; ++bar) {
        const int at = bar * kBar;
        const int harmony = bar % 4;
        // Bass: the root in eighths, with an octave jump.
        const uint8_t root = note_of_name(roots[harmony]);
        for (int k = 0; k < kBar; k += 2) {
            ScoreCell& c = t.score_lines[at + k].cell[1];
            // 12 codes are one octave: A-2 is code 34 and jumps to 46, A-3.
            c.note = uint8_t(root + (k == 6 || k == 14 ? 12 : 0));
            c.instrument = preset::BuzzBass;
        }
        // Drums: kick, hi-hat, snare.
        put(at + 0, 2, "C-2", preset::Kick);
        put(at + 2, 2, "C-5", preset::HiHat);
        put(at + 4, 2, "D-4", preset::Snare);
        put(at + 6, 2, "C-5", preset::HiHat);
        put(at + 8, 2, "C-2", preset::Kick);
        put(at + 10, 2, "C-2", preset::Kick);
        put(at + 12, 2, "D-4", preset::Snare);
        put(at + 14, 2, "C-5", preset::HiHat);
        // Channel 0 is needed for the melodies from bar 4 on, so the chords stop there.
        if (bar < 4) {
            put(at, 0, chords[harmony], chord_kind[harmony]);
            put(at + 14, 0, "Rel", 0);
        }
    }
    struct Note {
        int line;
        const char* note;
    };
    const Note synth_melody[] = {{0, "E-4"}, {4, "C-4"}, {6, "D-4"}, {8, "E-4"}, {12, "G-4"}, {14, "A-4"},
                                 {16, "A-4"}, {20, "G-4"}, {22, "F-4"}, {24, "E-4"}, {28, "C-4"}, {30, "Rel"}};
    for (const Note& n : synth_melody)
        put(4 * kBar + n.line, 0, n.note, preset::SynthWave);
    const Note lead_melody[] = {{0, "G-4"}, {4, "E-4"}, {6, "C-4"}, {8, "D-4"}, {12, "E-4"},
                                {16, "D-4"}, {20, "B-3"}, {24, "G-3"}, {30, "Rel"}};
    for (const Note& n : lead_melody)
        put(6 * kBar + n.line, 0, n.note, preset::Lead);
}

}  // namespace korvel::tracker
