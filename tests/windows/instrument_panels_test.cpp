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
