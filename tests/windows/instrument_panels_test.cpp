// The instrument list, the instrument panels and their controls as a
// musician uses them: every control row edits its field and shows it, the
// list selects and names instruments, the graphs and the step editor take
// the mouse, and an edit is heard on the playing note.
#include "tests/windows/tracker_fixture.h"

#include <QMouseEvent>
#include <cstddef>
#include <cstring>

#include "tracker/instrument_commands.h"
#include "tracker/instrument_rules.h"
#include "tracker/window/instrument_graphs.h"
#include "tracker/window/instrument_list.h"
#include "tracker/window/instrument_panels.h"
#include "ui/controls.h"
#include "ui/fields.h"
#include "ui/panel.h"

namespace korvel::test {
namespace {

class InstrumentPanelsTest : public TrackerWindowTest {
protected:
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
    InstrumentPanels& panels() { return form5->instrument_panels(); }
    InstrumentGraphs& graphs() { return form5->instrument_graphs(); }
    InstrumentList& list() { return form5->instrument_list(); }
    template <typename T> T* named(const char* name)
    {
        return form5->findChild<T*>(QString::fromLatin1(name));
    }
    // The row of the control table with this layout name.
    int row_of(const char* name)
    {
        const auto rows = instrument_control_rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (std::strcmp(rows[i].control.name, name) == 0) return static_cast<int>(i);
        ADD_FAILURE() << name;
        return 0;
    }
    void click(QWidget* w, Qt::KeyboardModifiers mods = {}) { QTest::mouseClick(w, Qt::LeftButton, mods, QPoint(4, 4)); }
    void show_view()
    {
        form5->redraw();
        tick();
        QCoreApplication::processEvents();
    }
    // A mouse event on a panel, as the pointer sends it.
    void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void save_picture(const char* name)
    {
        show_view();
        const QImage image = form5->grab().toImage();
        EXPECT_TRUE(image.save(QStringLiteral(KORVEL_SCREENSHOT_DIR "/") + QLatin1String(name)));
    }
};

// ---- Every control row ----------------------------------------------------------------

// A record whose fields all sit away from their limits and choices.
InstrumentRecord walk_record(int type)
{
    InstrumentRecord r;
    std::memset(r.bytes(), 4, sizeof r);
    r.inst_type = static_cast<uint8_t>(type);
    r.buzzer_on = 0;
    r.key_lock = 0;
    r.wave_number = 1;
    r.wave_finetune = type == kInstStandard ? 0 : 4;
    std::memset(r.amp_steps, 2, sizeof r.amp_steps);
    r.amp_steps[10] = kAmpTableEnd;
    std::memset(r.amp_steps + 11, 0, 5);
    r.vib_steps[12] = static_cast<int8_t>(kTableEnd);
    r.arp_steps[5] = static_cast<int8_t>(kTableEnd);
    return r;
}

// What the row's rule makes of `before` at slider position `p` (or a click),
// worked out from the rule's description.
InstrumentRecord expected_after(const InstrumentControlRow& row, InstrumentRecord r, int p, int table)
{
    using R = tracker::Rule;
    const tracker::Field f = tracker::field_of(row.edit, table);
    const int old = f.valid() ? tracker::read_field(r, f) : 0;
    int8_t* steps = table == tracker::kArpeggioTable ? r.arp_steps : r.vib_steps;
    switch (row.edit.rule) {
    case R::Position: tracker::write_field(r, f, p); break;
    case R::FromMax: tracker::write_field(r, f, row.edit.max - p); break;
    case R::Centred: tracker::write_field(r, f, p - 128); break;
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
    case R::KeyLock:
        r.key_lock = 1;
        r.tone_transpose = 1;
        r.wave_transpose = r.inst_type == kInstStandard ? 0 : 1;
        break;
    case R::Type:
        r.inst_type = static_cast<uint8_t>(row.edit.value);
        r.wave_number = 0;
        if (r.inst_type == kInstStandard) r.wave_finetune = 0;
        break;
    case R::AmpCount:
        r.amp_steps[10] = 0;
        r.amp_steps[p] = kAmpTableEnd;
        for (int i = p + 1; i < 16; ++i) r.amp_steps[i] = 0;
        break;
    case R::StepCount: {
        const int size = table == tracker::kArpeggioTable ? 8 : 16;
        steps[table == tracker::kArpeggioTable ? 5 : 12] = 0;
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
        const bool twin = row.edit.vibrato.valid() || row.edit.rule == tracker::Rule::StepCount;
        for (int table : {tracker::kVibratoTable, tracker::kArpeggioTable}) {
            if (table == tracker::kVibratoTable && row.edit.applies == A::Arpeggio) continue;
            if (table == tracker::kArpeggioTable && !twin && row.edit.applies != A::Arpeggio) continue;
            SCOPED_TRACE(std::string(row.control.name) + (table ? " (arpeggio)" : ""));
            int type = row.edit.applies == A::Synth || row.edit.applies == A::NotStandard ? kInstSynth
                                                                                            : kInstStandard;
            if (row.edit.rule == tracker::Rule::Type) type = (row.edit.value + 1) % 3;
            const InstrumentRecord before = walk_record(type);
            edit([&](Tracker& t, Chip&) {
                t.instrument(5) = before;
                t.state.current_instrument = 5;
                t.state.step_table_mode = table;
                t.state.wave_view = tracker::kAmpView;
            });
            show_view();
            QWidget* w = panels().control(static_cast<int>(i));
            ASSERT_TRUE(w->isVisible() && w->isEnabled());

            int p = 0;
            if (auto* slider = qobject_cast<TrackBar*>(w)) {
                p = slider->Position() == slider->Min() + 1 ? slider->Min() + 2 : slider->Min() + 1;
                if (row.edit.rule == tracker::Rule::AmpCount || row.edit.rule == tracker::Rule::StepCount) p = 3;
                slider->setPosition(p);
            } else {
                click(w);
            }
            const InstrumentRecord after = current();
            const InstrumentRecord want = expected_after(row, before, p, table);
            for (size_t b = 0; b < sizeof after; ++b)
                EXPECT_EQ(after.bytes()[b], want.bytes()[b]) << "byte 0x" << std::hex << b;

            // The next tick shows it.
            show_view();
            const int shown = tracker::control_position(row.edit, after, table);
            if (auto* slider = qobject_cast<TrackBar*>(w)) EXPECT_EQ(slider->Position(), shown);
            else if (auto* b = qobject_cast<SpeedButton*>(w); b && b->isCheckable()) EXPECT_EQ(b->Down(), shown == 1);
            if (row.text == ValueText::Number)
                EXPECT_EQ(panels().value_text(static_cast<int>(i)).toInt(),
                          tracker::shown_value(row.edit, after, table));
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
    mouse(list().rows_panel(), QEvent::MouseButtonPress, {30, 2 * 14 + 5}, Qt::LeftButton);
    EXPECT_EQ(state().current_instrument, 7);
    EXPECT_EQ(state().list_row, 2) << "the highlight moves";
    show_view();
    EXPECT_EQ(list().scroll_bar()->value(), 7);
    EXPECT_EQ(list().name_field()->text().toStdString(), "seven");
    EXPECT_TRUE(form5->score_focused());
    // The highlighted row is red, the one below it (instrument 8, even) dark grey.
    const QImage image = list().rows_panel()->grab().toImage();
    EXPECT_EQ(image.pixelColor(120, 2 * 14 + 8), list_colour::kCurrent);
    EXPECT_EQ(image.pixelColor(120, 3 * 14 + 8), list_colour::kEven);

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
}

TEST_F(InstrumentPanelsTest, TheNameFieldStoresWithEnterAndRestoresWithEsc)
{
    open_tracker();
    tracker::select_instrument(*engine, 4);
    show_view();
    NameEdit* name = list().name_field();
    name->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(state().typing_in_field, 1) << "the score keyboard rests";
    for (char c : std::string("Bass")) QTest::keyClick(name, c);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(name_of(4), "Bass");
    EXPECT_TRUE(form5->score_focused());
    EXPECT_EQ(state().typing_in_field, 0);

    name->setFocus();
    QCoreApplication::processEvents();
    for (char c : std::string("xyz")) QTest::keyClick(name, c);
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(name->text().toStdString(), "Bass");
    EXPECT_EQ(name_of(4), "Bass");
    EXPECT_TRUE(form5->score_focused());
}

// ---- The panels' cases -----------------------------------------------------------

TEST_F(InstrumentPanelsTest, CtrlClicksStepByTenAndStopAtTheLimits)
{
    open_tracker();
    struct Case {
        const char* button;
        int start, want;
    };
    const Case cases[] = {
        {"SpeedButton31", 250, 255}, {"SpeedButton30", 5, 0},      // tone_delay
        {"SpeedButton71", 120, 127}, {"SpeedButton70", -125, -128}, // noise_bend_add
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const bool noise = c.button[11] == '7';
        edit([&](Tracker& t, Chip&) {
            InstrumentRecord& r = t.instrument(t.state.current_instrument);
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
    EXPECT_EQ(static_cast<TrackBar*>(panels().control(row_of("TrackBar5")))->Position(), 15);
    EXPECT_FALSE(panels().control(attack)->isEnabled());
    // The value is drawn dark green under its slider.
    const QImage envelope = named<QWidget>("VexaPanel13")->grab().toImage();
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
    for (int i = 0; i < 20; ++i) click(named<QWidget>("SpeedButton43"));
    EXPECT_EQ(current().wave_number, 15);
    show_view();
    EXPECT_EQ(panels().value_text(row_of("SpeedButton43")).toStdString(), "Synth Wave Nr : 15");
    click(named<QWidget>("SpeedButton52"));   // standard
    show_view();
    EXPECT_EQ(current().wave_number, 0);
    EXPECT_EQ(panels().value_text(row_of("SpeedButton43")).toStdString(), "Sawtooth Down   ");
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
    amp->setPosition(5);
    const InstrumentRecord r = current();
    const uint8_t want[16] = {1, 2, 3, 4, 5, kAmpTableEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(r.amp_steps, want, 16), 0);

    click(named<QWidget>("SpeedButton66"));   // arpeggio
    show_view();
    static_cast<TrackBar*>(named<QWidget>("TrackBar35"))->setPosition(12);
    show_view();
    for (int i = 0; i < 8; ++i) EXPECT_NE(current().arp_steps[i], static_cast<int8_t>(kTableEnd));
    EXPECT_EQ(static_cast<TrackBar*>(named<QWidget>("TrackBar35"))->Position(), 8);
}

TEST_F(InstrumentPanelsTest, GeneratorsScrollAndMirrorDrawOnTheSynthWave)
{
    open_tracker();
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
    mouse(graphs().step_graph(), QEvent::MouseButtonPress, {2 * 11 + 5, 1}, Qt::LeftButton);
    EXPECT_EQ(engine->tracker.synth_waves[0][2], 15);
    EXPECT_EQ(engine->tracker.synth_waves[0][13], 0);
}

TEST_F(InstrumentPanelsTest, HoldingAHandleAboveTheBandMovesTheStepAtEachEditorRedraw)
{
    open_tracker();
    edit([](Tracker& t, Chip&) { t.instrument(1).vib_steps[4] = 0; });
    show_view();
    Panel* editor = graphs().step_editor();
    const int x = 9 + 4 * 22 + 5;   // column 4
    mouse(editor, QEvent::MouseButtonPress, {x, 37}, Qt::LeftButton);
    mouse(editor, QEvent::MouseMove, {x, 23}, Qt::LeftButton);   // 12 pixels above the band
    // The editor redraws at every fourth refresh, each time moving the step by 3.
    for (int i = 0; i < 4; ++i) tick();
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

    tracker::select_instrument(*engine, 9);
    show_view();
    EXPECT_TRUE(list().name_field()->text().isEmpty());
    dialogs.open_answer = path;
    shortcut(Qt::Key_F9);   // Load Instrument, into instrument 9
    EXPECT_EQ(record(9).attack, 17);
    EXPECT_EQ(list().name_field()->text().toStdString(), "pad");
    EXPECT_EQ(panels().value_text(row_of("TrackBar1")).toStdString(), "17");
    EXPECT_EQ(panels().value_text(row_of("SpeedButton43")).toStdString(), "Sawtooth Up     ");

    // Delete Instrument, when confirmed, empties it and the view shows that.
    dialogs.ask_answer = true;
    shortcut(Qt::Key_F5, Qt::AltModifier);
    EXPECT_EQ(record(9).attack, 0);
    EXPECT_EQ(panels().value_text(row_of("TrackBar1")).toStdString(), "0");
    EXPECT_TRUE(list().name_field()->text().isEmpty());
}

// ---- Heard at once -----------------------------------------------------------------

// The loudness of a stretch of sound: its peak-to-peak swing.
int swing(const std::vector<int16_t>& s, size_t from, size_t n)
{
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
    shortcut(Qt::Key_F1);
    ASSERT_EQ(engine->chip.playing, PlayState::Playing);
    run_until([] { return false; }, 1500);
    const auto loud_end = std::streamoff(std::filesystem::file_size(raw));
    // "Inst Volume" down to 4: the slider's position is 15 minus the volume.
    static_cast<TrackBar*>(named<QWidget>("TrackBar5"))->setPosition(11);
    EXPECT_EQ(current().inst_volume, 4);
    run_until([] { return false; }, 1500);
    const std::vector<int16_t> s = read_raw(raw, 0);
    const size_t rate = 44100, at_edit = static_cast<size_t>(loud_end / 2);
    ASSERT_GT(s.size(), at_edit + rate);
    // The second before the edit was queued against the second after the
    // queued buffers have played out.
    const int before = swing(s, at_edit - rate / 2, rate / 4);
    const int after = swing(s, at_edit + rate, rate / 4);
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
        for (int i = 0; i < kWaveLength; ++i) t.synth_waves[2][i] = static_cast<uint8_t>(i < 8 ? 2 * i : 30 - 2 * i);
        t.instrument(1).vib_steps[0] = 3;
        t.instrument(1).vib_steps[1] = static_cast<int8_t>(0xF6);
        t.instrument(1).vib_steps[2] = static_cast<int8_t>(0x80);
        t.instrument(1).arp_steps[0] = 0;
        t.instrument(1).arp_steps[1] = 4;
        t.instrument(1).arp_steps[2] = 7;
        t.instrument(1).arp_steps[3] = static_cast<int8_t>(0x80);
    });
    tracker::select_instrument(*engine, 1);
    save_picture("instrument_standard.png");
    edit([](Tracker& t, Chip&) { t.instrument(2).buzzer_on = 1; t.instrument(2).inst_type = kInstStandard; });
    tracker::select_instrument(*engine, 2);
    save_picture("instrument_buzzer.png");
    tracker::select_instrument(*engine, 3);
    click(named<QWidget>("SpeedButton58"));
    save_picture("instrument_synth.png");
    tracker::select_instrument(*engine, 1);
    click(named<QWidget>("SpeedButton57"));
    click(named<QWidget>("SpeedButton66"));
    save_picture("instrument_arpeggio.png");
}

}  // namespace
}  // namespace korvel::test
