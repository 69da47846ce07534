// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument list, the instrument panels and their controls as a
// musician uses them: every control row edits its field and shows it, the
// list selects and names instruments, the graphs and the step editor take
// the mouse, and an edit is heard on the playing note.
#include "tests/windows/tracker_fixture.h"

#include <QMouseEvent>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "tracker/commands/instrument_commands.h"
#include "tracker/instrument_rules.h"
#include "tracker/window/instrument_graphs.h"
#include "tracker/window/instrument_list.h"
#include "tracker/window/instrument_panels.h"
#include "ui/controls.h"
#include "ui/fields.h"
#include "ui/panel.h"

namespace korvel::test {
namespace {

// Puts instrument records into the tracker, works the window's controls with mouse and keys, and
// then compares the record, the pixels or the written sound. A control's edit reaches the record
// at once, but the picture follows later, so show_view() runs between a change and most checks of
// what is shown. A table written out by hand, kWanted, is held against the window's own control
// table; another test walks that table, starting from walk_record() and comparing the outcome with
// expected_after(). The remaining tests cover the list, limits, graphs, menu commands, sound and
// screenshots.
class InstrumentPanelsTest : public TrackerWindowTest {
protected:
    // Returns a copy made under the engine's mutex, so the caller can compare it at leisure while
    // playback goes on. Changing the copy changes nothing in the tracker; the tests use edit() for
    // that.
    InstrumentRecord record(int n)
    {
        std::lock_guard lock(engine->mutex);
        return engine->tracker.instrument(static_cast<unsigned>(n));
    }
    InstrumentRecord current() { return record(state().current_instrument); }
    std::string name_of(int n)
    {
        std::lock_guard lock(engine->mutex);
        return std::string(engine->tracker.instrument_name(static_cast<unsigned>(n)).view());
    }
    InstrumentPanels& panels() { return tracker_window->instrument_panels(); }
    InstrumentGraphs& graphs() { return tracker_window->instrument_graphs(); }
    InstrumentList& list() { return tracker_window->instrument_list(); }
    template <typename T> T* named(const char* name)
    {
        return tracker_window->findChild<T*>(QString::fromLatin1(name));
    }
    // The row of the control table with this layout name.
    int row_of(const char* name)
    {
        // The index found here is also the one that panels().control() and panels().value_text()
        // take. An unknown name is recorded as a failure and yields 0, so the test goes on with
        // the first row.
        const auto rows = instrument_control_rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (std::strcmp(rows[i].control.name, name) == 0) return static_cast<int>(i);
        ADD_FAILURE() << name;
        return 0;
    }
    // Clicks at a fixed point near the top-left corner, so a control has to be at least 5 pixels
    // wide and high to be hit. The modifiers let a test turn a step of one into a step of ten with
    // Ctrl.
    void click(QWidget* w, Qt::KeyboardModifiers mods = {}) { QTest::mouseClick(w, Qt::LeftButton, mods, QPoint(4, 4)); }
    // Asks for a redraw, lets one refresh carry it out and then delivers the pending Qt events. In
    // this order the widgets show the current record when it returns.
    void show_view()
    {
        tracker_window->redraw();
        tick();
        QCoreApplication::processEvents();
    }
    // A mouse event on a panel, as the pointer sends it.
    void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        // A move is caused by no button, so its own button is NoButton while `held` tells which
        // ones are down; for a press or a release the left button is the cause. sendEvent()
        // returns after the handler has run, so the result can be checked at once.
        QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // The bright green pixels of a control's picture inside `r`.
    int bright_pixels(QWidget* w, QRect r)
    {
        // Values that do not apply are drawn in kDarkGreen, so a pixel counts when its green is
        // stronger than that. Both ends of `r` are included, and it has to lie inside the control.
        const QImage image = w->grab().toImage();
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += image.pixelColor(x, y).green() > kDarkGreen.green();
        return n;
    }
    QImage save_picture(const char* name)
    {
        show_view();
        const QImage image = tracker_window->grab().toImage();
        EXPECT_TRUE(image.save(QStringLiteral(KORVEL_SCREENSHOT_DIR "/") + QLatin1String(name)));
        return image;
    }
    // Whether the picture shows the list's highlighted row in red.
    bool highlight_shown(const QImage& picture)
    {
        // Rows are 14 pixels high: for list_row 2 the point is (120, 36) in the list. It is then
        // translated into the window's coordinates, because the picture is of the whole window.
        const QPoint at = list().rows_panel()->mapTo(tracker_window.get(), QPoint(120, state().list_row * 14 + 8));
        return pixel_is(picture, at.x(), at.y(), list_colour::kCurrent);
    }
};

// ---- The table against the instrument's fields ------------------------------------

// What each control edits, written out from the instrument record's fields
// apart from the window's table, so that a row with the wrong field, range,
// rule or condition shows up here.
struct WantedControl {
    const char* name;
    const char* panel;
    int offset;              // -1: no single field (key lock, the step counts)
    int width;
    bool is_signed;
    tracker::Rule rule;
    int lo, hi;              // a slider's range; 0, 0 for a button
    int arg = 0;             // FromMax and StepUp: the maximum; Choice and Type: the value
    tracker::Applies applies = tracker::Applies::Always;
    // Byte offset of the vibrato field that the same control edits, or -1 if it has no such twin.
    // Width and sign are not repeated here, since the test demands those of the arpeggio field.
    int vibrato = -1;        // the field while the vibrato table shows
};

// Gives two initialisers at once, offset and width, so a row without a single field writes -1 and
// 0 in their place. Taking both from the record's own declaration keeps the table right when
// fields move.
#define AT(member) static_cast<int>(offsetof(InstrumentRecord, member)), static_cast<int>(sizeof(InstrumentRecord::member))

using WR = tracker::Rule;
using WA = tracker::Applies;
// Short names for is_signed. The sign matters for bytes that hold negative values: 0xFF reads as
// -1 with kS and as 255 with kU.
constexpr bool kU = false, kS = true;

// The columns follow WantedControl. For TrackBar5, FromMax with a range of 0 to 15 and a maximum
// of 15 means that position 11 stands for volume 4. A -/+ pair names one field twice, with
// StepDown and StepUp, and carries its upper limit in the StepUp row.
const WantedControl kWanted[] = {
    // Envelope: nothing while the buzzer is on.
    {"slidebar7", "VexaPanel13", AT(start_volume), kU, WR::FromMax, 0, 255, 255, WA::NoBuzzer},
    {"TrackBar1", "VexaPanel13", AT(attack), kU, WR::Position, 0, 40, 0, WA::NoBuzzer},
    {"TrackBar2", "VexaPanel13", AT(decay), kU, WR::Position, 0, 40, 0, WA::NoBuzzer},
    {"TrackBar3", "VexaPanel13", AT(sustain), kU, WR::FromMax, 0, 255, 255, WA::NoBuzzer},
    {"TrackBar4", "VexaPanel13", AT(release), kU, WR::Position, 0, 40, 0, WA::NoBuzzer},
    {"SpeedButton27", "VexaPanel13", AT(sustain_hold), kU, WR::Toggle, 0, 0, 0, WA::NoBuzzer},
    // Main panel.
    {"TrackBar5", "VexaPanel15", AT(inst_volume), kU, WR::FromMax, 0, 15, 15, WA::NoBuzzer},
    {"TrackBar6", "VexaPanel15", AT(tone_transpose), kU, WR::ToneTranspose, 0, 72},
    {"TrackBar7", "VexaPanel15", AT(noise_freq), kU, WR::FromMax, 0, 31, 31},
    {"TrackBar8", "VexaPanel15", AT(wave_transpose), kU, WR::WaveTranspose, 0, 72},
    {"TrackBar9", "VexaPanel15", AT(wave_finetune), kS, WR::Centred, 0, 255, 0, WA::NotStandard},
    {"TrackBar10", "VexaPanel15", AT(tone_finetune), kS, WR::Centred, 0, 255},
    {"SpeedButton28", "VexaPanel15", AT(tone_on), kU, WR::Toggle, 0, 0},
    {"SpeedButton29", "VexaPanel15", AT(tone_after_delay), kU, WR::Toggle, 0, 0},
    {"SpeedButton30", "VexaPanel15", AT(tone_delay), kU, WR::StepDown, 0, 0},
    {"SpeedButton31", "VexaPanel15", AT(tone_delay), kU, WR::StepUp, 0, 0, 255},
    {"SpeedButton32", "VexaPanel15", AT(noise_on), kU, WR::Toggle, 0, 0},
    {"SpeedButton33", "VexaPanel15", AT(noise_after_delay), kU, WR::Toggle, 0, 0},
    {"SpeedButton34", "VexaPanel15", AT(noise_delay), kU, WR::StepDown, 0, 0},
    {"SpeedButton35", "VexaPanel15", AT(noise_delay), kU, WR::StepUp, 0, 0, 255},
    {"SpeedButton38", "VexaPanel15", AT(buzzer_on), kU, WR::Toggle, 0, 0, 0, WA::Standard},
    {"SpeedButton39", "VexaPanel15", -1, 0, kU, WR::KeyLock, 0, 0},
    {"SpeedButton40", "VexaPanel15", AT(buzzer_length), kU, WR::StepDown, 0, 0, 0, WA::Standard},
    {"SpeedButton41", "VexaPanel15", AT(buzzer_length), kU, WR::StepUp, 0, 0, 255, WA::Standard},
    {"SpeedButton42", "VexaPanel15", AT(wave_number), kU, WR::ShapeDown, 0, 0},
    {"SpeedButton43", "VexaPanel15", AT(wave_number), kU, WR::ShapeUp, 0, 0},
    {"SpeedButton14", "VexaPanel15", AT(tone_restart), kU, WR::Toggle, 0, 0},
    {"SpeedButton2", "VexaPanel15", AT(wave_restart), kU, WR::Toggle, 0, 0},
    {"SpeedButton107", "VexaPanel15", AT(pwm_wave), kU, WR::StepDown, 0, 0, 0, WA::Synth},
    {"SpeedButton108", "VexaPanel15", AT(pwm_wave), kU, WR::StepUp, 0, 0, 56, WA::Synth},
    {"SpeedButton109", "VexaPanel15", AT(pwm_speed), kU, WR::StepDown, 0, 0, 0, WA::Synth},
    {"SpeedButton110", "VexaPanel15", AT(pwm_speed), kU, WR::StepUp, 0, 0, 99, WA::Synth},
    // Instrument type.
    {"SpeedButton52", "Panel24", AT(inst_type), kU, WR::Type, 0, 0, kInstStandard},
    {"SpeedButton53", "Panel24", AT(inst_type), kU, WR::Type, 0, 0, kInstSynth},
    {"SpeedButton54", "Panel24", AT(inst_type), kU, WR::Type, 0, 0, kInstSample},
    // Amplitude modulation: nothing while the buzzer is on.
    {"TrackBar11", "VexaPanel12", -1, 0, kU, WR::AmpCount, 1, 16, 0, WA::NoBuzzer},
    {"TrackBar12", "VexaPanel12", AT(amp_delay), kU, WR::Position, 0, 255, 0, WA::NoBuzzer},
    {"TrackBar13", "VexaPanel12", AT(amp_times), kU, WR::Position, 0, 2000, 0, WA::NoBuzzer},
    {"TrackBar14", "VexaPanel12", AT(amp_speed), kU, WR::Position, 0, 128, 0, WA::NoBuzzer},
    {"SpeedButton44", "VexaPanel19", AT(amp_speed_delay), kU, WR::StepDown, 0, 0, 0, WA::NoBuzzer},
    {"SpeedButton45", "VexaPanel19", AT(amp_speed_delay), kU, WR::StepUp, 0, 0, 255, WA::NoBuzzer},
    {"SpeedButton46", "VexaPanel19", AT(amp_speed_changes), kU, WR::StepDown, 0, 0, 0, WA::NoBuzzer},
    {"SpeedButton47", "VexaPanel19", AT(amp_speed_changes), kU, WR::StepUp, 0, 0, 255, WA::NoBuzzer},
    {"SpeedButton48", "VexaPanel19", AT(amp_speed_interval), kU, WR::StepDown, 0, 0, 0, WA::NoBuzzer},
    {"SpeedButton49", "VexaPanel19", AT(amp_speed_interval), kU, WR::StepUp, 0, 0, 127, WA::NoBuzzer},
    {"SpeedButton50", "VexaPanel19", AT(amp_speed_add), kS, WR::SignedStepDown, 0, 0, 0, WA::NoBuzzer},
    {"SpeedButton51", "VexaPanel19", AT(amp_speed_add), kS, WR::SignedStepUp, 0, 0, 0, WA::NoBuzzer},
    // Step editor side panels: the arpeggio's field, the vibrato's twin.
    {"TrackBar32", "VexaPanel28", AT(arp_delay), kU, WR::Position, 0, 255, 0, WA::Always,
     static_cast<int>(offsetof(InstrumentRecord, vib_delay))},
    {"TrackBar33", "VexaPanel28", AT(arp_times), kU, WR::Position, 0, 2000, 0, WA::Always,
     static_cast<int>(offsetof(InstrumentRecord, vib_times))},
    {"TrackBar34", "VexaPanel28", AT(arp_speed), kU, WR::Position, 0, 128, 0, WA::Always,
     static_cast<int>(offsetof(InstrumentRecord, vib_speed))},
    {"SpeedButton36", "VexaPanel29", AT(arp_speed_delay), kU, WR::StepDown, 0, 0, 0, WA::Always,
     static_cast<int>(offsetof(InstrumentRecord, vib_speed_delay))},
    {"SpeedButton37", "VexaPanel29", AT(arp_speed_delay), kU, WR::StepUp, 0, 0, 255, WA::Always,
     static_cast<int>(offsetof(InstrumentRecord, vib_speed_delay))},
    {"SpeedButton55", "VexaPanel29", AT(arp_speed_changes), kU, WR::StepDown, 0, 0, 0, WA::Always,
     static_cast<int>(offsetof(InstrumentRecord, vib_speed_changes))},
    {"SpeedButton56", "VexaPanel29", AT(arp_speed_changes), kU, WR::StepUp, 0, 0, 255, WA::Always,
     static_cast<int>(offsetof(InstrumentRecord, vib_speed_changes))},
    {"SpeedButton59", "VexaPanel29", AT(arp_speed_interval), kU, WR::StepDown, 0, 0, 0, WA::Always,
     static_cast<int>(offsetof(InstrumentRecord, vib_speed_interval))},
    {"SpeedButton60", "VexaPanel29", AT(arp_speed_interval), kU, WR::StepUp, 0, 0, 127, WA::Always,
     static_cast<int>(offsetof(InstrumentRecord, vib_speed_interval))},
    {"SpeedButton61", "VexaPanel29", AT(arp_speed_add), kS, WR::SignedStepDown, 0, 0, 0, WA::Always,
     static_cast<int>(offsetof(InstrumentRecord, vib_speed_add))},
    {"SpeedButton62", "VexaPanel29", AT(arp_speed_add), kS, WR::SignedStepUp, 0, 0, 0, WA::Always,
     static_cast<int>(offsetof(InstrumentRecord, vib_speed_add))},
    {"SpeedButton25", "VexaPanel28", AT(arp_buzzer_retrigger), kU, WR::Toggle, 0, 0, 0, WA::Arpeggio},
    {"TrackBar35", "VexaPanel28", -1, 0, kU, WR::StepCount, 1, 16},
    // Noise bend.
    {"TrackBar15", "VexaPanel9", AT(noise_bend_delay), kU, WR::Position, 0, 255},
    {"TrackBar16", "VexaPanel9", AT(noise_bend_times), kU, WR::Position, 0, 2000},
    {"TrackBar17", "VexaPanel9", AT(noise_bend_rate), kU, WR::Position, 0, 32},
    {"TrackBar18", "VexaPanel9", AT(noise_bend_speed), kU, WR::Position, 0, 128},
    {"TrackBar19", "VexaPanel9", AT(noise_bend_depth), kU, WR::Position, 0, 31},
    {"SpeedButton63", "VexaPanel9", AT(noise_bend_way), kU, WR::Choice, 0, 0, 0},
    {"SpeedButton64", "VexaPanel9", AT(noise_bend_way), kU, WR::Choice, 0, 0, 1},
    {"SpeedButton67", "VexaPanel9", AT(noise_bend_mode), kU, WR::Choice, 0, 0, 0},
    {"SpeedButton68", "VexaPanel9", AT(noise_bend_mode), kU, WR::Choice, 0, 0, 1},
    {"SpeedButton69", "VexaPanel9", AT(noise_bend_mode), kU, WR::Choice, 0, 0, 2},
    {"SpeedButton70", "VexaPanel9", AT(noise_bend_add), kS, WR::SignedStepDown, 0, 0},
    {"SpeedButton71", "VexaPanel9", AT(noise_bend_add), kS, WR::SignedStepUp, 0, 0},
    // Tone bend and its "Add To" panel.
    {"TrackBar20", "VexaPanel33", AT(tone_bend_delay), kU, WR::Position, 0, 255},
    {"TrackBar21", "VexaPanel33", AT(tone_bend_times), kU, WR::Position, 0, 2000},
    {"TrackBar22", "VexaPanel33", AT(tone_bend_rate), kU, WR::Position, 0, 255},
    {"TrackBar23", "VexaPanel33", AT(tone_bend_speed), kU, WR::Position, 0, 128},
    {"TrackBar24", "VexaPanel33", AT(tone_bend_depth), kU, WR::Position, 0, 4095},
    {"TrackBar25", "VexaPanel33", AT(tone_bend_repeat_delay), kU, WR::Position, 0, 255},
    {"TrackBar26", "VexaPanel33", AT(tone_bend_add), kU, WR::Position, 0, 255},
    {"SpeedButton72", "VexaPanel33", AT(tone_bend_mode), kU, WR::Choice, 0, 0, 0},
    {"SpeedButton73", "VexaPanel33", AT(tone_bend_mode), kU, WR::Choice, 0, 0, 1},
    {"SpeedButton74", "VexaPanel33", AT(tone_bend_mode), kU, WR::Choice, 0, 0, 2},
    {"SpeedButton75", "VexaPanel33", AT(tone_bend_mode), kU, WR::Choice, 0, 0, 3},
    {"SpeedButton76", "VexaPanel33", AT(tone_bend_way), kU, WR::Choice, 0, 0, 0},
    {"SpeedButton77", "VexaPanel33", AT(tone_bend_way), kU, WR::Choice, 0, 0, 1},
    {"SpeedButton78", "VexaPanel33", AT(tone_bend_bound), kU, WR::Toggle, 0, 0},
    {"SpeedButton79", "VexaPanel33", AT(tone_bend_amp_sync), kU, WR::Toggle, 0, 0},
    {"SpeedButton80", "VexaPanel33", AT(tone_bend_add_mode), kU, WR::Choice, 0, 0, 0},
    {"SpeedButton81", "VexaPanel33", AT(tone_bend_add_mode), kU, WR::Choice, 0, 0, 1},
    {"SpeedButton82", "VexaPanel33", AT(tone_bend_add_mode), kU, WR::Choice, 0, 0, 2},
    {"SpeedButton83", "VexaPanel35", AT(tb_rdelay_mod_delay), kU, WR::StepDown, 0, 0},
    {"SpeedButton84", "VexaPanel35", AT(tb_rdelay_mod_delay), kU, WR::StepUp, 0, 0, 127},
    {"SpeedButton85", "VexaPanel35", AT(tb_rdelay_mod_add), kS, WR::SignedStepDown, 0, 0},
    {"SpeedButton86", "VexaPanel35", AT(tb_rdelay_mod_add), kS, WR::SignedStepUp, 0, 0},
    {"SpeedButton87", "VexaPanel35", AT(tb_depth_mod_delay), kU, WR::StepDown, 0, 0},
    {"SpeedButton88", "VexaPanel35", AT(tb_depth_mod_delay), kU, WR::StepUp, 0, 0, 127},
    {"SpeedButton89", "VexaPanel35", AT(tb_depth_mod_add), kS, WR::SignedStepDown, 0, 0},
    {"SpeedButton90", "VexaPanel35", AT(tb_depth_mod_add), kS, WR::SignedStepUp, 0, 0},
    {"SpeedButton91", "VexaPanel35", AT(tb_rate_mod_delay), kU, WR::StepDown, 0, 0},
    {"SpeedButton92", "VexaPanel35", AT(tb_rate_mod_delay), kU, WR::StepUp, 0, 0, 127},
    {"SpeedButton93", "VexaPanel35", AT(tb_rate_mod_add), kS, WR::SignedStepDown, 0, 0},
    {"SpeedButton94", "VexaPanel35", AT(tb_rate_mod_add), kS, WR::SignedStepUp, 0, 0},
    {"SpeedButton95", "VexaPanel35", AT(tb_add_mod_delay), kU, WR::StepDown, 0, 0},
    {"SpeedButton96", "VexaPanel35", AT(tb_add_mod_delay), kU, WR::StepUp, 0, 0, 127},
    {"SpeedButton97", "VexaPanel35", AT(tb_add_mod_add), kS, WR::SignedStepDown, 0, 0},
    {"SpeedButton98", "VexaPanel35", AT(tb_add_mod_add), kS, WR::SignedStepUp, 0, 0},
};

#undef AT

TEST(InstrumentControlTable, EveryControlEditsItsFieldWithItsRangeRuleAndCondition)
{
    const auto rows = instrument_control_rows();
    // With equal counts and each wanted name found below, a row of the window that is absent from
    // kWanted would make the numbers differ.
    EXPECT_EQ(rows.size(), std::size(kWanted)) << "one row per control, no more";
    for (const WantedControl& w : kWanted) {
        SCOPED_TRACE(w.name);
        const InstrumentControlRow* row = nullptr;
        for (const InstrumentControlRow& r : rows)
            if (std::strcmp(r.control.name, w.name) == 0) row = &r;
        ASSERT_NE(row, nullptr) << "missing";
        EXPECT_STREQ(row->control.parent, w.panel);
        const tracker::Edit& e = row->edit;
        EXPECT_EQ(e.rule, w.rule);
        EXPECT_EQ(e.applies, w.applies);
        // Key lock and the step counts change more than one field, or a mark inside a table, so
        // their edit must carry no field at all.
        if (w.offset < 0) {
            EXPECT_FALSE(e.field.valid());
        } else {
            EXPECT_EQ(e.field.offset, w.offset);
            EXPECT_EQ(e.field.width, w.width);
            EXPECT_EQ(e.field.is_signed, w.is_signed);
        }
        if (w.vibrato < 0) {
            EXPECT_FALSE(e.vibrato.valid());
        } else {
            EXPECT_EQ(e.vibrato.offset, w.vibrato);
            EXPECT_EQ(e.vibrato.width, e.field.width);
            EXPECT_EQ(e.vibrato.is_signed, e.field.is_signed);
        }
        const bool slider = row->control.kind == ControlKind::VerticalSlider ||
                            row->control.kind == ControlKind::HorizontalSlider;
        EXPECT_EQ(slider, w.hi > 0);
        if (slider) {
            EXPECT_EQ(row->control.range.min, w.lo);
            EXPECT_EQ(row->control.range.max, w.hi);
        }
        switch (w.rule) {
        case WR::FromMax:
        case WR::StepUp: EXPECT_EQ(e.max, w.arg); break;
        case WR::Choice:
        case WR::Type: EXPECT_EQ(e.value, w.arg); break;
        default: break;
        }
        // The toggles, radio groups and type buttons latch; the -/+ pairs do not.
        const bool latches = w.rule == WR::Toggle || w.rule == WR::Choice || w.rule == WR::Type || w.rule == WR::KeyLock;
        if (!slider) {
            EXPECT_EQ(row->control.kind == ControlKind::LatchButton, latches);
        }
    }

    // A radio group is the buttons of one field: they share a latch group
    // that no other button of their panel has, and one of them always stays
    // down. A toggle is a group of its own that can be let up.
    for (const InstrumentControlRow& a : rows) {
        if (a.control.kind != ControlKind::LatchButton) continue;
        SCOPED_TRACE(a.control.name);
        const bool radio = a.edit.rule == WR::Choice || a.edit.rule == WR::Type;
        EXPECT_EQ(a.control.latch.allow_all_up, !radio);
        for (const InstrumentControlRow& b : rows) {
            if (&a == &b || b.control.kind != ControlKind::LatchButton ||
                std::strcmp(a.control.parent, b.control.parent) != 0)
                continue;
            // The equality below is checked both ways: buttons of one field must share a group and
            // the others must not. SpeedButton63 and 64 both set noise_bend_way and belong
            // together, while SpeedButton67 on the same panel sets noise_bend_mode and must be in
            // another group. For a toggle `radio` is false, so no other latch of its panel may
            // share its group.
            const bool same_field = radio && a.edit.rule == b.edit.rule && a.edit.field.offset == b.edit.field.offset;
            EXPECT_EQ(a.control.latch.group == b.control.latch.group, same_field) << b.control.name;
        }
    }
}

// ---- Every control row ----------------------------------------------------------------

// A record whose fields all sit away from their limits and choices.
InstrumentRecord walk_record(int type)
{
    InstrumentRecord r;
    // Filling the record with 4 leaves room for one step either way and makes a newly stored value
    // easy to tell from the old one. A two-byte field becomes 0x0404, that is 1028, which still
    // lies inside the ranges that end at 2000 or 4095.
    std::memset(r.bytes(), 4, sizeof r);
    r.inst_type = static_cast<uint8_t>(type);
    r.buzzer_on = 0;
    r.key_lock = 0;
    // Shape 1 has a neighbour on both sides, so one click down gives 0 and one click up gives 2,
    // for a standard and a synth instrument alike.
    r.wave_number = 1;
    r.wave_finetune = type == kInstStandard ? 0 : 4;
    std::memset(r.amp_steps, 2, sizeof r.amp_steps);
    // Ten amplitude steps of 2, the end mark at index 10 and zeros in the five places behind it.
    // expected_after() relies on the positions of the marks set here: 10 for amplitude, 12 for
    // vibrato and 5 for arpeggio.
    r.amp_steps[10] = kAmpTableEnd;
    std::memset(r.amp_steps + 11, 0, 5);
    r.vib_steps[12] = static_cast<int8_t>(kTableEnd);
    r.arp_steps[5] = static_cast<int8_t>(kTableEnd);
    return r;
}

// What the row's rule makes of `before` at slider position `p` (or a click),
// worked out from the rule's description.
InstrumentRecord expected_after(const InstrumentControlRow& row, InstrumentRecord r, int p, StepTable table)
{
    using R = tracker::Rule;
    // field_of() picks the field for the table in view, so a row with a vibrato twin is worked out
    // on that twin when StepTable::Vibrato is given.
    const tracker::Field f = tracker::field_of(row.edit, table);
    const int old = f.valid() ? tracker::read_field(r, f) : 0;
    int8_t* steps = table == StepTable::Arpeggio ? r.arp_steps : r.vib_steps;
    switch (row.edit.rule) {
    case R::Position: tracker::write_field(r, f, p); break;
    case R::FromMax: tracker::write_field(r, f, row.edit.max - p); break;
    // A centred slider runs from 0 to 255 for -128 to 127: position 1 stores -127.
    case R::Centred: tracker::write_field(r, f, p - 128); break;
    // The transpose sliders run downwards from +36: position 0 is 36, position 1 is 35 and
    // position 72 is -36.
    case R::ToneTranspose:
    case R::WaveTranspose: tracker::write_field(r, f, 36 - p); break;   // key lock is off
    case R::Toggle: tracker::write_field(r, f, old ? 0 : 1); break;
    case R::Choice: tracker::write_field(r, f, row.edit.value); break;
    case R::StepDown:
    case R::SignedStepDown: tracker::write_field(r, f, old - 1); break;
    case R::StepUp:
    case R::SignedStepUp: tracker::write_field(r, f, old + 1); break;
    case R::ShapeDown: r.wave_number = 0; break;
    case R::ShapeUp: r.wave_number = 2; break;
    // Switching the lock on also sets the tone transpose to 1; the wave transpose becomes 0 for a
    // standard instrument and 1 for the other types. The walked record has the lock off, so one
    // click means switching it on.
    case R::KeyLock:
        r.key_lock = 1;
        r.tone_transpose = 1;
        r.wave_transpose = r.inst_type == kInstStandard ? 0 : 1;
        break;
    // A change of type starts at shape 0, because the shape numbers mean different things from
    // type to type. A standard instrument also loses its wave fine-tune, which its slider does not
    // edit for that type.
    case R::Type:
        r.inst_type = static_cast<uint8_t>(row.edit.value);
        r.wave_number = 0;
        if (r.inst_type == kInstStandard) r.wave_finetune = 0;
        break;
    // The old mark at 10 goes, the new one lands at p and what follows is emptied. For p = 3 the
    // table reads 2, 2, 2, end mark, then zeros.
    case R::AmpCount:
        r.amp_steps[10] = 0;
        r.amp_steps[p] = kAmpTableEnd;
        for (int i = p + 1; i < 16; ++i) r.amp_steps[i] = 0;
        break;
    case R::StepCount: {
        // The arpeggio has 8 places and the vibrato 16, though one slider of 1 to 16 serves both.
        // A count that fills the table leaves no room for an end mark, hence the test on p. Unlike
        // in the amplitude table, the steps behind the new mark keep their values.
        const int size = table == StepTable::Arpeggio ? 8 : 16;
        steps[table == StepTable::Arpeggio ? 5 : 12] = 0;
        if (p < size) steps[p] = static_cast<int8_t>(kTableEnd);
        break;
    }
    case R::None: break;
    }
    return r;
}

TEST_F(InstrumentPanelsTest, EveryControlRowChangesExactlyItsFieldAndShowsTheNewValue)
{
    open_tracker();
    const auto rows = instrument_control_rows();
    int walked = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const InstrumentControlRow& row = rows[i];
        using A = tracker::Applies;
        // Rows that edit a vibrato twin, or the step count, do different work in each table, so
        // they are walked in both views. The others would just repeat themselves and run once: in
        // the vibrato view, or in the arpeggio view if they apply to the arpeggio alone.
        const bool twin = row.edit.vibrato.valid() || row.edit.rule == tracker::Rule::StepCount;
        for (StepTable table : {StepTable::Vibrato, StepTable::Arpeggio}) {
            if (table == StepTable::Vibrato && row.edit.applies == A::Arpeggio) continue;
            if (table == StepTable::Arpeggio && !twin && row.edit.applies != A::Arpeggio) continue;
            SCOPED_TRACE(std::string(row.control.name) + (table == StepTable::Arpeggio ? " (arpeggio)" : ""));
            // The type is chosen so that the row's condition holds and its control is enabled. A
            // type button needs an instrument of another type, as a click on its own type would
            // show no change; (value + 1) % 3 gives one.
            int type = row.edit.applies == A::Synth || row.edit.applies == A::NotStandard ? kInstSynth
                                                                                            : kInstStandard;
            if (row.edit.rule == tracker::Rule::Type) type = (row.edit.value + 1) % 3;
            const InstrumentRecord before = walk_record(type);
            // Instrument 5 carries the record, and the state is set along with it so that the
            // control works on that instrument. The amplitude steps view is needed because the
            // amplitude speed panel is hidden in the synth wave view.
            edit([&](Tracker& t, Chip&) {
                t.instrument(5) = before;
                t.state.current_instrument = 5;
                t.state.step_table_mode = table;
                t.state.wave_view = WaveView::AmpSteps;
            });
            show_view();
            QWidget* w = panels().control(static_cast<int>(i));
            // A hidden or disabled control does not take a click, and the comparison of the
            // records would then fail for a misleading reason; the walk stops here instead.
            ASSERT_TRUE(w->isVisible() && w->isEnabled());

            int p = 0;
            if (auto* slider = qobject_cast<TrackBar*>(w)) {
                // The new position has to differ from the present one so that there is a change to
                // report. One above the minimum is taken, or two above if the slider already
                // stands there; the step counts use 3, which lies before each of the old end
                // marks.
                p = slider->Position() == slider->Min() + 1 ? slider->Min() + 2 : slider->Min() + 1;
                if (row.edit.rule == tracker::Rule::AmpCount || row.edit.rule == tracker::Rule::StepCount) p = 3;
                slider->setPosition(p);
            } else {
                click(w);
            }
            const InstrumentRecord after = current();
            const InstrumentRecord want = expected_after(row, before, p, table);
            // The whole record is compared, so a control that writes to a neighbouring field fails
            // just as one that misses its own.
            for (size_t b = 0; b < sizeof after; ++b)
                EXPECT_EQ(after.bytes()[b], want.bytes()[b]) << "byte 0x" << std::hex << b;

            // The next tick shows it.
            show_view();
            // Here the rule is turned round, from the stored record back to the slider's position,
            // or to 1 for a latch that is down. The -/+ buttons are not checkable and have no
            // state to compare.
            const int shown = tracker::control_position(row.edit, after, table);
            if (auto* slider = qobject_cast<TrackBar*>(w)) {
                EXPECT_EQ(slider->Position(), shown);
            } else if (auto* b = qobject_cast<SpeedButton*>(w); b && b->isCheckable()) {
                EXPECT_EQ(b->Down(), shown == 1);
            }
            if (row.text == ValueText::Number) {
                EXPECT_EQ(panels().value_text(static_cast<int>(i)).toInt(),
                          tracker::shown_value(row.edit, after, table));
            }
            ++walked;
        }
    }
    EXPECT_GE(walked, 110);
}

// ---- The list ---------------------------------------------------------------------

TEST_F(InstrumentPanelsTest, AClickOnTheListSelectsWithoutScrollingAndTheScrollBarScrolls)
{
    open_tracker();
    edit([](Tracker& t, Chip&) {
        t.instrument_name(7).assign("seven");
        t.instrument_name(20).assign("twenty");
    });
    tracker::select_instrument(*engine, 10);
    show_view();
    EXPECT_EQ(list().scroll_bar()->value(), 10);
    // The third visible row, hit at y = 33, belongs to instrument 7: the list starts at 5 while
    // instrument 10 is current. After the click the highlight stands at row 2, and 7 - 2 is again
    // 5, so the rows have stayed in place.
    mouse(list().rows_panel(), QEvent::MouseButtonPress, {30, 2 * 14 + 5}, Qt::LeftButton);
    EXPECT_EQ(state().current_instrument, 7);
    EXPECT_EQ(state().list_row, 2) << "the highlight moves";
    show_view();
    EXPECT_EQ(list().scroll_bar()->value(), 7);
    EXPECT_EQ(list().name_field()->text().toStdString(), "seven");
    EXPECT_TRUE(tracker_window->score_focused());
    // The highlighted row is red, the one below it (instrument 8, even) dark grey.
    const QImage image = list().rows_panel()->grab().toImage();
    EXPECT_EQ(image.pixelColor(120, 2 * 14 + 8), list_colour::kCurrent);
    EXPECT_EQ(image.pixelColor(120, 3 * 14 + 8), list_colour::kEven);

    // Scrolling keeps the highlight's row and moves the instruments: with 20 at row 2 the top row
    // becomes 18.
    list().scroll_bar()->setValue(20);
    EXPECT_EQ(state().current_instrument, 20);
    EXPECT_EQ(state().list_row, 2) << "the list scrolls under the highlight";
    show_view();
    EXPECT_EQ(list().name_field()->text().toStdString(), "twenty");

    // Rows without an instrument do nothing.
    tracker::select_instrument(*engine, 1);
    show_view();
    mouse(list().rows_panel(), QEvent::MouseButtonPress, {30, 0 * 14 + 5}, Qt::LeftButton);
    EXPECT_EQ(state().current_instrument, 1);
    // The blank rows above instrument 1 keep the rows' alternation: the row
    // above it stands for instrument 0 (even), the one above that for -1 (odd).
    show_view();
    const int row1 = state().list_row;
    // The pixel checks below name rows 0, 1 and 2 outright and hold with instrument 1 at row 2, so
    // the test stops if it is elsewhere.
    ASSERT_EQ(row1, 2);
    const QImage top = list().rows_panel()->grab().toImage();
    EXPECT_EQ(top.pixelColor(120, 1 * 14 + 8), list_colour::kEven);
    EXPECT_EQ(top.pixelColor(120, 0 * 14 + 8), kBlack);
    EXPECT_EQ(top.pixelColor(120, 2 * 14 + 8), list_colour::kCurrent);
}

TEST_F(InstrumentPanelsTest, TheNameFieldStoresWithEnterAndRestoresWithEsc)
{
    open_tracker();
    tracker::select_instrument(*engine, 24);
    show_view();
    NameEdit* name = list().name_field();
    name->setFocus();
    // The focus change has to be delivered before typing_in_field can tell that the name field has
    // the keys.
    QCoreApplication::processEvents();
    EXPECT_TRUE(state().typing_in_field) << "the score keyboard rests";
    for (char c : std::string("Bass")) QTest::keyClick(name, c);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(name_of(24), "Bass");
    EXPECT_TRUE(tracker_window->score_focused());
    EXPECT_FALSE(state().typing_in_field);

    name->setFocus();
    QCoreApplication::processEvents();
    for (char c : std::string("xyz")) QTest::keyClick(name, c);
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(name->text().toStdString(), "Bass");
    EXPECT_EQ(name_of(24), "Bass");
    EXPECT_TRUE(tracker_window->score_focused());
}

// ---- The panels' cases -----------------------------------------------------------

TEST_F(InstrumentPanelsTest, CtrlClicksStepByTenAndStopAtTheLimits)
{
    open_tracker();
    struct Case {
        const char* button;
        int start, want;
    };
    // Each start is less than ten away from its limit: 250 + 10 would be 260 and stops at 255, 5 -
    // 10 stops at 0, 120 + 10 stops at 127 and -125 - 10 stops at -128.
    const Case cases[] = {
        {"SpeedButton31", 250, 255}, {"SpeedButton30", 5, 0},      // tone_delay
        {"SpeedButton71", 120, 127}, {"SpeedButton70", -125, -128}, // noise_bend_add
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The word SpeedButton has 11 letters, so index 11 is the first digit of the number: 7 for
        // buttons 70 and 71, 3 for 30 and 31.
        const bool noise = c.button[11] == '7';
        edit([&](Tracker& t, Chip&) {
            InstrumentRecord& r = t.instrument(t.state.current_instrument);
            // A signed start is stored through its byte, -125 as 131, and read back through int8_t
            // below, which turns 131 into -125 again.
            if (noise) r.noise_bend_add = static_cast<uint8_t>(c.start);
            else r.tone_delay = static_cast<uint8_t>(c.start);
        });
        show_view();
        click(named<QWidget>(c.button), Qt::ControlModifier);
        const InstrumentRecord r = current();
        EXPECT_EQ(noise ? int{static_cast<int8_t>(r.noise_bend_add)} : int{r.tone_delay}, c.want);
    }
}

TEST_F(InstrumentPanelsTest, TheBuzzerGreysTheEnvelopeAndShowsZerosWithoutChangingIt)
{
    open_tracker();
    edit([](Tracker& t, Chip&) {
        InstrumentRecord& r = t.instrument(1);
        r.start_volume = 200;
        r.attack = 12;
        r.amp_delay = 9;
    });
    show_view();
    const int attack = row_of("TrackBar1");
    EXPECT_EQ(panels().value_text(attack).toStdString(), "12");
    click(named<QWidget>("SpeedButton38"));
    show_view();
    EXPECT_EQ(current().buzzer_on, 1);
    EXPECT_EQ(current().attack, 12) << "the record keeps its envelope";
    EXPECT_EQ(current().start_volume, 200);
    EXPECT_EQ(panels().value_text(attack).toStdString(), "0");
    EXPECT_EQ(panels().value_text(row_of("TrackBar12")).toStdString(), "0");
    // The volume slider is turned round, so its greatest position, 15, is the zero shown while the
    // buzzer is on.
    EXPECT_EQ(static_cast<TrackBar*>(panels().control(row_of("TrackBar5")))->Position(), 15);
    EXPECT_FALSE(panels().control(attack)->isEnabled());
    // The value is drawn dark green under its slider.
    const QImage envelope = named<QWidget>("VexaPanel13")->grab().toImage();
    // Green up to 40 counts as background, so `dark` needs a pixel between that and kDarkGreen,
    // while a single stronger pixel is enough to show that the value was not dimmed.
    bool dark = false, bright = false;
    for (int y = 144; y < 158; ++y)
        for (int x = 42; x < 60; ++x) {
            const int green = envelope.pixelColor(x, y).green();
            dark |= green > 40 && green <= kDarkGreen.green();
            bright |= green > kDarkGreen.green();
        }
    EXPECT_TRUE(dark);
    EXPECT_FALSE(bright);
}

TEST_F(InstrumentPanelsTest, TypeButtonsResetTheWaveAndShapeButtonsStop)
{
    open_tracker();
    click(named<QWidget>("SpeedButton53"));   // synth
    // These are more clicks than there are shapes: the number has to stay at 15 and not wrap to 0.
    // No redraw is needed in between, since each click edits the record at once.
    for (int i = 0; i < 20; ++i) click(named<QWidget>("SpeedButton43"));
    EXPECT_EQ(current().wave_number, 15);
    show_view();
    EXPECT_EQ(panels().value_text(row_of("SpeedButton43")).toStdString(), "Synth Wave Nr : 15");
    EXPECT_GT(bright_pixels(named<QWidget>("VexaPanel15"), QRect(148, 115, 60, 14)), 20) << "\"Synth Wave\"";
    click(named<QWidget>("SpeedButton52"));   // standard
    show_view();
    EXPECT_GT(bright_pixels(named<QWidget>("VexaPanel15"), QRect(148, 115, 60, 14)), 20) << "\"Buzzer Wave\"";
    EXPECT_EQ(current().wave_number, 0);
    // Shape names of a standard instrument are padded with blanks to 16 characters, and the
    // comparison includes them.
    EXPECT_EQ(panels().value_text(row_of("SpeedButton43")).toStdString(), "Sawtooth Down   ");
    // Starting from 0, six clicks run past the last standard shape, 3, where the number stops.
    for (int i = 0; i < 6; ++i) click(named<QWidget>("SpeedButton43"));
    show_view();
    EXPECT_EQ(current().wave_number, 3);
    EXPECT_EQ(panels().value_text(row_of("SpeedButton43")).toStdString(), "Triangle Up     ");
}

TEST_F(InstrumentPanelsTest, StepCountSlidersMoveTheMarkers)
{
    open_tracker();
    edit([](Tracker& t, Chip&) {
        InstrumentRecord& r = t.instrument(1);
        for (int i = 0; i < 10; ++i) r.amp_steps[i] = static_cast<uint8_t>(i + 1);
        r.amp_steps[10] = kAmpTableEnd;
    });
    show_view();
    auto* amp = static_cast<TrackBar*>(named<QWidget>("TrackBar11"));
    EXPECT_EQ(amp->Position(), 10);
    // The slider's value is the index of the end mark. When it goes from 10 to 5, the first five
    // steps stay, index 5 becomes the mark, and the steps behind it are cleared together with the
    // old mark.
    amp->setPosition(5);
    const InstrumentRecord r = current();
    const uint8_t want[16] = {1, 2, 3, 4, 5, kAmpTableEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(r.amp_steps, want, 16), 0);

    click(named<QWidget>("SpeedButton66"));   // arpeggio
    show_view();
    // Twelve is allowed by the slider but exceeds the arpeggio's 8 places. The table then has no
    // end mark, and after the redraw the slider settles at 8.
    static_cast<TrackBar*>(named<QWidget>("TrackBar35"))->setPosition(12);
    show_view();
    for (int i = 0; i < 8; ++i) EXPECT_NE(current().arp_steps[i], static_cast<int8_t>(kTableEnd));
    EXPECT_EQ(static_cast<TrackBar*>(named<QWidget>("TrackBar35"))->Position(), 8);
}

TEST_F(InstrumentPanelsTest, GeneratorsScrollAndMirrorDrawOnTheSynthWave)
{
    open_tracker();
    // Changing the type sets the wave number to 0, which is why the checks below read
    // synth_waves[0].
    click(named<QWidget>("SpeedButton53"));   // a synth instrument on wave 0
    click(named<QWidget>("SpeedButton58"));   // the synth wave view
    show_view();
    EXPECT_TRUE(named<QWidget>("SpeedButton24")->isVisible());
    EXPECT_FALSE(named<QWidget>("VexaPanel19")->isVisible());
    click(named<QWidget>("SpeedButton24"));   // Sinus Curve
    click(named<QWidget>("SpeedButton105"));  // Scroll (right button)
    const uint8_t want[16] = {5, 2, 1, 0, 1, 2, 5, 7, 10, 13, 14, 15, 14, 13, 10, 7};
    EXPECT_EQ(std::memcmp(engine->tracker.synth_waves[0], want, 16), 0);

    // Merge is let up by the next generator.
    click(named<QWidget>("SpeedButton101"));
    EXPECT_TRUE(static_cast<SpeedButton*>(named<QWidget>("SpeedButton101"))->Down());
    click(named<QWidget>("SpeedButton99"));
    EXPECT_FALSE(static_cast<SpeedButton*>(named<QWidget>("SpeedButton101"))->Down());

    // With Mirror X-Y a click in the top row of column 2 sets 15 there and
    // 0 in column 13; the topmost pixels count as the top row.
    click(named<QWidget>("SpeedButton104"));
    // Columns are 11 pixels wide, so x = 27 is in the middle of column 2. Mirroring turns column 2
    // into 15 - 2 = 13 and the value 15 into 15 - 15 = 0.
    mouse(graphs().step_graph(), QEvent::MouseButtonPress, {2 * 11 + 5, 1}, Qt::LeftButton);
    EXPECT_EQ(engine->tracker.synth_waves[0][2], 15);
    EXPECT_EQ(engine->tracker.synth_waves[0][13], 0);
}

TEST_F(InstrumentPanelsTest, HoldingAHandleAboveTheBandMovesTheStepAtEachEditorRedraw)
{
    open_tracker();
    // From 0 the sums are easy to follow: 3 after the first editor redraw, 6 after the second and
    // 7 after the release.
    edit([](Tracker& t, Chip&) { t.instrument(1).vib_steps[4] = 0; });
    show_view();
    Panel* editor = graphs().step_editor();
    const int x = 9 + 4 * 22 + 5;   // column 4
    mouse(editor, QEvent::MouseButtonPress, {x, 37}, Qt::LeftButton);
    mouse(editor, QEvent::MouseMove, {x, 23}, Qt::LeftButton);   // 12 pixels above the band
    // The editor redraws at every fourth refresh, each time moving the step by 3.
    for (int i = 0; i < 4; ++i) tick();
    // Any four refreshes in a row contain one editor redraw, so each loop moves the step once,
    // whatever the refresh count stood at before.
    EXPECT_EQ(current().vib_steps[4], 3);
    for (int i = 0; i < 4; ++i) tick();
    EXPECT_EQ(current().vib_steps[4], 6);
    mouse(editor, QEvent::MouseButtonRelease, {x, 23}, Qt::NoButton);
    tick();
    EXPECT_EQ(current().vib_steps[4], 7) << "the release ends with one step up";
}

// ---- Instrument files from the menu ---------------------------------------------------

TEST_F(InstrumentPanelsTest, InstrumentFilesAndCommandsFromTheMenuShowTheirInstrument)
{
    open_tracker();
    edit([](Tracker& t, Chip&) {
        InstrumentRecord& r = t.instrument(3);
        r.inst_type = kInstStandard;
        r.wave_number = 2;
        r.attack = 17;
        t.instrument_name(3).assign("pad");
        t.state.current_instrument = 3;
    });
    show_view();
    const QString path = QString::fromStdString(dir.path() + "/pad.ins");
    dialogs.save_answer = path;
    dialogs.ask_answer = true;
    shortcut(Qt::Key_F9, Qt::AltModifier);   // Save Instrument
    ASSERT_TRUE(std::filesystem::exists(path.toStdString()));

    // Instrument 29 is still unnamed, so the empty field shows that the view has left instrument 3
    // and that the name seen later comes from the file.
    tracker::select_instrument(*engine, 29);
    show_view();
    EXPECT_TRUE(list().name_field()->text().isEmpty());
    dialogs.open_answer = path;
    shortcut(Qt::Key_F9);   // Load Instrument, into instrument 29
    // No show_view() is called between the shortcut and these checks, so they would notice a load
    // that leaves the list or the panels with the old values.
    EXPECT_EQ(record(29).attack, 17);
    EXPECT_EQ(list().name_field()->text().toStdString(), "pad");
    EXPECT_EQ(panels().value_text(row_of("TrackBar1")).toStdString(), "17");
    EXPECT_EQ(panels().value_text(row_of("SpeedButton43")).toStdString(), "Sawtooth Up     ");

    // Delete Instrument, when confirmed, empties it and the view shows that.
    dialogs.ask_answer = true;
    shortcut(Qt::Key_F5, Qt::AltModifier);
    EXPECT_EQ(record(29).attack, 0);
    EXPECT_EQ(panels().value_text(row_of("TrackBar1")).toStdString(), "0");
    EXPECT_TRUE(list().name_field()->text().isEmpty());
}

TEST_F(InstrumentPanelsTest, BanksANewBankAndCopiesFromTheMenuShowTheirInstrument)
{
    open_tracker();
    edit([](Tracker& t, Chip&) {
        t.instrument(1).attack = 11;
        t.instrument_name(1).assign("one");
        InstrumentRecord& synth = t.instrument(7);
        synth.inst_type = kInstSynth;
        synth.wave_number = 3;
        t.instrument_name(7).assign("seven");
        // A falling ramp with 15 at the start gives the wave a value that can be recognised after
        // the bank is loaded again.
        for (int i = 0; i < kWaveLength; ++i) t.synth_waves[3][i] = static_cast<uint8_t>(15 - i);
        t.state.current_instrument = 7;
    });
    show_view();
    const auto menu = [this](const char* name) {
        QAction* a = tracker_window->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    };
    const auto last_question = [this] {
        // Other dialog calls may follow a question, so the calls are searched from the newest
        // back. Caption and text are joined by a bar; an empty string means that nothing was
        // asked.
        for (auto c = dialogs.calls.rbegin(); c != dialogs.calls.rend(); ++c)
            if (c->kind == "ask") return (c->caption + QLatin1Char('|') + c->text).toStdString();
        return std::string();
    };
    const std::string bank = dir.path() + "/set.bnk";
    dialogs.save_answer = QString::fromStdString(bank);
    // The bank is saved while instruments 1 and 7 and wave 3 are set, so the later load has
    // something to restore after the bank has been emptied.
    menu("SaveInstrumentsBank1");
    ASSERT_TRUE(std::filesystem::exists(bank));

    // "New Instrument Bank": No keeps the bank, Yes empties it.
    dialogs.ask_answer = false;
    menu("NewInstrumentBank1");
    EXPECT_EQ(last_question(), "Clear All Instruments|Clear All Instruments           ");
    EXPECT_EQ(record(7).inst_type, kInstSynth);
    dialogs.ask_answer = true;
    menu("NewInstrumentBank1");
    show_view();
    EXPECT_EQ(record(7).inst_type, kInstStandard);
    EXPECT_TRUE(list().name_field()->text().isEmpty());
    EXPECT_EQ(panels().value_text(row_of("SpeedButton43")).toStdString(), "Sawtooth Down   ");

    // "Load Instruments Bank" asks, then instrument 1 is current and shown.
    dialogs.open_answer = QString::fromStdString(bank);
    menu("LoadInstrumentsBank1");
    show_view();
    EXPECT_EQ(last_question(), "Load Instrument Bank|Clear All Instruments           ");
    EXPECT_EQ(state().current_instrument, 1);
    EXPECT_EQ(list().scroll_bar()->value(), 1);
    EXPECT_EQ(list().name_field()->text().toStdString(), "one");
    EXPECT_EQ(panels().value_text(row_of("TrackBar1")).toStdString(), "11");
    EXPECT_EQ(record(7).inst_type, kInstSynth);
    EXPECT_EQ(engine->tracker.synth_waves[3][0], 15);

    // "Copy Instruments": the first press marks the source and the list's
    // highlight turns green; the second copies it onto the instrument now current.
    tracker::select_instrument(*engine, 7);
    show_view();
    menu("CopyInstruments1");
    show_view();
    // Built from the list's own constants, with 7 pixels down as the middle of a row. The value is
    // used again after instrument 9 is selected, so the highlight has to stay on the same row.
    const int highlight_y = InstrumentList::kFirstRowY + InstrumentList::kRowHeight * state().list_row + 7;
    EXPECT_EQ(list().rows_panel()->grab().toImage().pixelColor(120, highlight_y), list_colour::kCurrentCopying);
    tracker::select_instrument(*engine, 9);
    menu("CopyInstruments1");
    show_view();
    EXPECT_EQ(std::memcmp(record(9).bytes(), record(7).bytes(), sizeof(InstrumentRecord)), 0);
    EXPECT_EQ(list().name_field()->text().toStdString(), "seven");
    EXPECT_EQ(panels().value_text(row_of("SpeedButton43")).toStdString(), "Synth Wave Nr : 3");
    EXPECT_EQ(list().rows_panel()->grab().toImage().pixelColor(120, highlight_y), list_colour::kCurrent);
}

// ---- Heard at once -----------------------------------------------------------------

// The loudness of a stretch of sound: its peak-to-peak swing.
int swing(const std::vector<int16_t>& s, size_t from, size_t n)
{
    // The extremes start at the wrong ends of the 16-bit range, so the first sample sets both. A
    // stretch without samples gives -65535, which is why the caller first makes sure that the
    // sound is long enough.
    int lo = 32767, hi = -32768;
    for (size_t i = from; i < from + n && i < s.size(); ++i) {
        lo = std::min<int>(lo, s[i]);
        hi = std::max<int>(hi, s[i]);
    }
    return hi - lo;
}

TEST_F(InstrumentPanelsTest, AnEditIsHeardOnThePlayingNote)
{
    open_tracker();
    edit([](Tracker& t, Chip&) {
        make_steady_tone(t.instrument(1));
        t.score_lines[0].cell[0].note = 49;
        t.score_lines[0].cell[0].instrument = 1;
        t.state.score_length = 256;
    });
    show_view();
    const std::string raw = dir.path() + "/sound.raw";
    const size_t rate = 44100;
    const auto at_play = std::streamoff(std::filesystem::file_size(raw));
    shortcut(Qt::Key_F1);
    ASSERT_EQ(engine->chip.playing, PlayState::Playing);
    ASSERT_TRUE(run_until_written(raw, at_play, std::streamoff(rate * 3 / 2)));
    const auto loud_end = std::streamoff(std::filesystem::file_size(raw));
    // "Inst Volume" down to 4: the slider's position is 15 minus the volume.
    static_cast<TrackBar*>(named<QWidget>("TrackBar5"))->setPosition(11);
    EXPECT_EQ(current().inst_volume, 4);
    ASSERT_TRUE(run_until_written(raw, loud_end, std::streamoff(rate * 3 / 2)));
    const std::vector<int16_t> s = read_raw(raw, 0);
    // The length is in bytes and a sample takes two, so half of it is the index of the sample at
    // which the edit was made.
    const size_t at_edit = static_cast<size_t>(loud_end / 2);
    ASSERT_GT(s.size(), at_edit + rate);
    // The second before the edit was queued against the second after the
    // queued buffers have played out.
    const int before = swing(s, at_edit - rate / 2, rate / 4);
    const int after = swing(s, at_edit + rate, rate / 4);
    // A floor for the first swing is needed because near silence before the edit would make the
    // comparison with the second one meaningless.
    EXPECT_GT(before, 1000);
    EXPECT_LT(after, before / 2) << before << " then " << after;
}

// ---- Pictures ----------------------------------------------------------------------

TEST_F(InstrumentPanelsTest, ScreenshotsOfAStandardABuzzerASynthInstrumentAndTheArpeggioView)
{
    open_tracker();
    edit([](Tracker& t, Chip&) {
        make_demo_instruments(t);
        InstrumentRecord& synth = t.instrument(3);
        synth.inst_type = kInstSynth;
        synth.wave_number = 2;
        synth.pwm_wave = 5;
        // The wave is a triangle: 0, 2, 4 up to 14 for the first eight steps, then 30 - 16 = 14
        // down to 0 for the last.
        for (int i = 0; i < kWaveLength; ++i) t.synth_waves[2][i] = static_cast<uint8_t>(i < 8 ? 2 * i : 30 - 2 * i);
        t.instrument(1).vib_steps[0] = 3;
        // 0xF6 is -10 as a signed byte, so the vibrato table also holds a negative step.
        t.instrument(1).vib_steps[1] = static_cast<int8_t>(0xF6);
        t.instrument(1).vib_steps[2] = static_cast<int8_t>(0x80);
        t.instrument(1).arp_steps[0] = 0;
        t.instrument(1).arp_steps[1] = 4;
        t.instrument(1).arp_steps[2] = 7;
        t.instrument(1).arp_steps[3] = static_cast<int8_t>(0x80);
    });
    // The envelope graph's inside, the step graph's, and the step editor's
    // value under column j, down to the text's baseline (the panel's edge
    // lies below it).
    const QRect envelope_inside(QPoint(3, 3), QPoint(174, 70));
    // One pixel is taken off each side so that the graph's border is not counted as a step.
    const QRect graph_inside = graphs().step_graph()->rect().adjusted(1, 1, -1, -1);
    const auto step_value = [](int j) { return QRect(tracker::StepGrid::kColumnPitch * j + 4, 68, 22, 12); };

    tracker::select_instrument(*engine, 1);
    const QImage standard = save_picture("instrument_standard.png");
    EXPECT_TRUE(highlight_shown(standard));
    EXPECT_GT(bright_pixels(graphs().envelope(), envelope_inside), 40) << "the envelope's line";

    // The buzzer applies to standard instruments, so the type is set along with the flag, whatever
    // the demo instrument was.
    edit([](Tracker& t, Chip&) { t.instrument(2).buzzer_on = 1; t.instrument(2).inst_type = kInstStandard; });
    tracker::select_instrument(*engine, 2);
    const QImage buzzer = save_picture("instrument_buzzer.png");
    EXPECT_TRUE(highlight_shown(buzzer));
    EXPECT_EQ(bright_pixels(graphs().envelope(), envelope_inside), 0) << "the buzzer has no envelope line";

    tracker::select_instrument(*engine, 3);
    click(named<QWidget>("SpeedButton58"));
    const QImage synth = save_picture("instrument_synth.png");
    EXPECT_TRUE(highlight_shown(synth));
    EXPECT_GT(bright_pixels(graphs().step_graph(), graph_inside), 40) << "the synth wave's steps";

    tracker::select_instrument(*engine, 1);
    click(named<QWidget>("SpeedButton57"));
    click(named<QWidget>("SpeedButton66"));
    const QImage arpeggio = save_picture("instrument_arpeggio.png");
    EXPECT_TRUE(highlight_shown(arpeggio));
    // The three steps 0, 4, 7 in bright green; the end mark and the rest dim.
    for (int j = 0; j < 16; ++j) {
        const int lit = bright_pixels(graphs().step_editor(), step_value(j));
        // Both directions are checked: columns 0 to 2 must have bright pixels, even the step whose
        // value is 0, and the other thirteen none.
        EXPECT_EQ(lit > 0, j < 3) << "step " << j << ": " << lit << " bright pixels";
    }
}

}  // namespace
}  // namespace korvel::test
