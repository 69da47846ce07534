// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's manual controls: what each writes, when it may write,
// and how the display reads the chip back into them.
#include <QThread>

#include "tests/app/window_fixture.h"

namespace korvel::test {
namespace {

using FrontPanel = MainWindowTest;

// Works the main window's sliders and buttons by their layout names and compares the outcome with
// chip registers, engine state and the pixels or text on the panels. Data is followed both ways: a
// control moved by the test should reach the chip, and a register set by the test should reach the
// controls after on_display_tick. Tests that render frames or fake the playing state stop the
// sound thread first, so that it does not change the chip meanwhile. Engine fields touched
// directly are read and written under the engine mutex.
struct Write {
    unsigned reg;
    uint8_t value;
};

TEST_F(FrontPanel, SlidersWriteTheirRegisters)
{
    struct Case {
        const char* slider;
        int position;
        std::vector<Write> expected;
        const char* panel;
        int text_x;
        const char* text;
    };
    // Wide values are split into a low and a high byte: 4094 is 0x0FFE, so register 0 gets 0xFE
    // and register 1 gets 0x0F. The texts are padded with zeros to a fixed width per slider, so
    // 300 on slidebar9 reads "00300".
    const Case cases[] = {
        {"slidebar1", 9, {{8, 9}}, "VexaPanel2", 14, "09"},
        {"slidebar2", 4094, {{0, 0xFE}, {1, 0x0F}}, "VexaPanel2", 42, "4094"},
        {"slidebar3", 15, {{9, 15}}, "VexaPanel3", 14, "15"},
        {"Slidebar4", 284, {{2, 0x1C}, {3, 0x01}}, "VexaPanel3", 42, "0284"},
        {"slidebar5", 1, {{10, 1}}, "VexaPanel4", 14, "01"},
        {"slidebar6", 1, {{4, 1}, {5, 0}}, "VexaPanel4", 42, "0001"},
        {"slidebar7", 31, {{6, 31}}, "VexaPanel5", 13, "31"},
        {"slidebar8", 14, {{13, 14}}, "VexaPanel6", 14, "14"},
        {"slidebar9", 300, {{11, 0x2C}, {12, 0x01}}, "VexaPanel6", 40, "00300"},
        {"slidebar9", 65535, {{11, 0xFF}, {12, 0xFF}}, "VexaPanel6", 40, "65535"},
    };
    MainWindow& f = open_form();
    // The cases share one window and one chip, so what an earlier case wrote stays; slidebar9 goes
    // from 300 to its 65535 case, where both bytes are 0xFF.
    for (const Case& c : cases) {
        f.trackbar(QString::fromLatin1(c.slider))->setPosition(c.position);
        for (const Write& w : c.expected) EXPECT_EQ(reg(w.reg), w.value) << c.slider << " register " << w.reg;
        EXPECT_TRUE(shows_text(f.panel(QString::fromLatin1(c.panel)), c.text_x, 95, QString::fromLatin1(c.text)))
            << c.slider;
    }
}

TEST_F(FrontPanel, VolumeSliderKeepsTheEnvelopeBit)
{
    MainWindow& f = open_form();
    // 0x1F is the envelope bit 0x10 plus volume 15. Moving the slider to 3 may replace the low
    // four bits only, which gives 0x13.
    set_reg(8, 0x1F);
    f.trackbar(QStringLiteral("slidebar1"))->setPosition(3);
    EXPECT_EQ(reg(8), 0x13);
}

TEST_F(FrontPanel, NothingIsWrittenWhileAScorePlays)
{
    MainWindow& f = open_form();
    f.audio().stop();   // no score is loaded: the player would rewrite the registers
    set_playing(PlayState::Playing);
    f.trackbar(QStringLiteral("slidebar2"))->setPosition(100);
    f.trackbar(QStringLiteral("slidebar7"))->setPosition(20);
    f.button(QStringLiteral("SpeedButton1"))->click();
    f.button(QStringLiteral("SpeedButton7"))->click();
    // The zeros show that the moves to 100 and 20 and the click on the envelope button left no
    // trace in the registers.
    EXPECT_EQ(reg(0), 0);
    EXPECT_EQ(reg(6), 0);
    // Kept as the base for the paused check below, where one click must flip bit 0 and leave the
    // other mixer bits as they are.
    const uint8_t mixer = reg(7);
    EXPECT_EQ(reg(8), 0);

    set_playing(PlayState::Paused);   // paused: the controls own the chip again
    // 101 differs from the 100 tried above, so the value found in register 0 can come only from
    // this move.
    f.trackbar(QStringLiteral("slidebar2"))->setPosition(101);
    f.button(QStringLiteral("SpeedButton1"))->click();
    EXPECT_EQ(reg(0), 101);
    EXPECT_EQ(reg(7), mixer ^ 0x01);
}

TEST_F(FrontPanel, EachToggleFlipsOneBitAndTwoPressesRestoreIt)
{
    struct Case {
        const char* button;
        unsigned reg;
        uint8_t bit;
    };
    const Case cases[] = {
        {"SpeedButton1", 7, 0x01}, {"SpeedButton3", 7, 0x02}, {"SpeedButton5", 7, 0x04},
        {"SpeedButton2", 7, 0x08}, {"SpeedButton4", 7, 0x10}, {"SpeedButton6", 7, 0x20},
        {"SpeedButton7", 8, 0x10}, {"SpeedButton8", 9, 0x10}, {"SpeedButton9", 10, 0x10},
    };
    MainWindow& f = open_form();
    // 0x38 has bits 3 to 5 set and bits 0 to 2 clear, so the mixer buttons are tried from both
    // states: SpeedButton1 takes it to 0x39, SpeedButton2 to 0x30.
    set_reg(7, 0x38);
    // A volume other than zero shows that the envelope toggle keeps the low bits: 0x05 becomes
    // 0x15 and then 0x05 again.
    set_reg(9, 0x05);
    for (const Case& c : cases) {
        const uint8_t before = reg(c.reg);
        f.button(QString::fromLatin1(c.button))->click();
        // The whole register is compared, so a button that disturbed a neighbouring bit would fail
        // too.
        EXPECT_EQ(reg(c.reg), before ^ c.bit) << c.button;
        f.button(QString::fromLatin1(c.button))->click();
        EXPECT_EQ(reg(c.reg), before) << c.button;
    }
}

TEST_F(FrontPanel, EnvelopeRestartKeepsTheShape)
{
    MainWindow& f = open_form();
    f.audio().stop();   // this test steps the chip itself
    // The shortest envelope period moves the envelope off its start within the single frame
    // rendered below.
    set_reg(11, 1);
    set_reg(13, 0x0A);
    int16_t frame[kMaxSamplesPerFrame];
    {
        // The inner block gives the mutex back before the click, so the button's handler does not
        // run with it held by this same thread.
        std::lock_guard lock(engine->mutex);
        engine->chip.render_frame(frame);
        // Without this the last check could pass with no restart at all, the envelope never having
        // left its start.
        ASSERT_NE(engine->chip.state.envelope_position, envelope_shape_start(0x0A));
    }
    f.button(QStringLiteral("SpeedButton10"))->click();
    EXPECT_EQ(reg(13), 0x0A);
    std::lock_guard lock(engine->mutex);
    EXPECT_EQ(engine->chip.state.envelope_position, envelope_shape_start(0x0A));
}

TEST_F(FrontPanel, DisplayReadsTheChipBack)
{
    MainWindow& f = open_form();
    set_reg(8, 0x1F);
    set_reg(9, 0x07);
    // 0x3E has bit 0 alone clear among the six mixer bits. A clear bit shows as a pressed button,
    // so SpeedButton1 is the one expected down.
    set_reg(7, 0x3E);
    set_reg(0, 0xFF);   // period 4095: the slider stops at 4094
    set_reg(1, 0x0F);
    set_reg(11, 0x2C);
    set_reg(12, 0x01);
    f.on_display_tick();
    EXPECT_EQ(f.front_panel().level_bar(0)->Position(), 15) << "envelope mode shows full";
    EXPECT_EQ(f.front_panel().level_bar(1)->Position(), 7);
    // The fourth bar adds up the channels' levels: 15 for the first, 7 for the second and nothing
    // for the third, which this test does not set.
    EXPECT_EQ(f.front_panel().level_bar(3)->Position(), 15 + 7);
    EXPECT_EQ(f.trackbar(QStringLiteral("slidebar1"))->Position(), 15);
    EXPECT_EQ(f.trackbar(QStringLiteral("slidebar3"))->Position(), 7);
    EXPECT_EQ(f.trackbar(QStringLiteral("slidebar9"))->Position(), 300);
    EXPECT_EQ(f.trackbar(QStringLiteral("slidebar2"))->Position(), 4094);
    // The chip held 4095, or 0x0FFF, and the slider ends at 4094, or 0x0FFE, so the low byte alone
    // changes.
    EXPECT_EQ(reg(0), 0xFE) << "a value outside the slider's range is written back clamped";
    EXPECT_TRUE(f.button(QStringLiteral("SpeedButton7"))->Down());
    EXPECT_FALSE(f.button(QStringLiteral("SpeedButton8"))->Down());
    const char* mixer[] = {"SpeedButton1", "SpeedButton2", "SpeedButton3",
                           "SpeedButton4", "SpeedButton5", "SpeedButton6"};
    for (const char* name : mixer)
        EXPECT_EQ(f.button(QString::fromLatin1(name))->Down(), std::string(name) == "SpeedButton1") << name;
    EXPECT_TRUE(shows_text(f.panel(QStringLiteral("VexaPanel2")), 14, 95, QStringLiteral("15")));
    EXPECT_TRUE(shows_text(f.panel(QStringLiteral("VexaPanel6")), 40, 95, QStringLiteral("00300")));
}

TEST_F(FrontPanel, MachineButtonsSetTheClockAndTheName)
{
    struct Case {
        const char* button;
        uint32_t clock;
        const char* name;
    };
    // Atari comes last because the window starts on it, as the check below shows; this way each
    // click has to change the machine.
    const Case cases[] = {
        {"SpeedButton13", kAmstradClock, "Amstrad!  "},
        {"SpeedButton14", kSpectrumClock, "Spectrum!"},
        {"SpeedButton11", kAtariClock, "Atari ST!.   "},
    };
    MainWindow& f = open_form();
    EXPECT_TRUE(shows_text(f.panel(QStringLiteral("Panel24")), 4, 2, QStringLiteral("Atari ST!.   ")));
    f.audio().stop();   // no score is loaded: the player would rewrite the registers
    set_playing(PlayState::Playing);     // the machine buttons work while a score plays too
    for (const Case& c : cases) {
        f.button(QString::fromLatin1(c.button))->click();
        // A lock that can be released by hand, because the checks on the button and the panel that
        // follow are made without the engine mutex.
        std::unique_lock lock(engine->mutex);
        EXPECT_EQ(engine->chip.state.chip_clock, c.clock) << c.button;
        lock.unlock();
        EXPECT_TRUE(f.button(QString::fromLatin1(c.button))->Down());
        EXPECT_TRUE(shows_text(f.panel(QStringLiteral("Panel24")), 4, 2, QString::fromLatin1(c.name))) << c.button;
    }
    set_playing(PlayState::Stopped);
}

TEST_F(FrontPanel, TuningLabelsAndTimes)
{
    MainWindow& f = open_form();
    EXPECT_TRUE(shows_text(f.panel(QStringLiteral("VexaPanel9")), 4, 2, QStringLiteral("Clk. Skips : 045")));
    EXPECT_TRUE(shows_text(f.panel(QStringLiteral("VexaPanel8")), 4, 2, QStringLiteral("Buffer : 030")));
    f.trackbar(QStringLiteral("TrackBar2"))->setPosition(5);
    EXPECT_TRUE(shows_text(f.panel(QStringLiteral("VexaPanel9")), 4, 2, QStringLiteral("Clk. Skips : 005")));
    f.trackbar(QStringLiteral("TrackBar3"))->setPosition(127);
    EXPECT_TRUE(shows_text(f.panel(QStringLiteral("VexaPanel8")), 4, 2, QStringLiteral("Buffer : 127")));
    {
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(engine->settings.clock_skip, 5);
        EXPECT_EQ(engine->settings.buffer_count, 127);
        // 50 frames count as one second here: 3000 frames read "01:00:00" and position 50 reads
        // "00:01:00". The 2950 frames left are 59 seconds, hence "00:59:00" after the switch to
        // remaining time.
        engine->player.frame_count = 3000;
        engine->player.position = 50;
    }
    f.on_display_tick();
    Panel* times = f.panel(QStringLiteral("VexaPanel11"));
    EXPECT_TRUE(shows_text(times, 4, 2, QStringLiteral("00:01:00")));
    EXPECT_TRUE(shows_text(times, 4, 13, QStringLiteral("01:00:00")));
    // No display tick stands between the click and the check, so the button itself has to redraw
    // the time.
    f.button(QStringLiteral("SpeedButton12"))->click();
    EXPECT_TRUE(shows_text(times, 4, 2, QStringLiteral("00:59:00"))) << "remaining time";
    f.button(QStringLiteral("SpeedButton12"))->click();
    EXPECT_TRUE(shows_text(times, 4, 2, QStringLiteral("00:01:00")));
    EXPECT_EQ(f.trackbar(QStringLiteral("TrackBar1"))->Max(), 3000);
    EXPECT_EQ(f.trackbar(QStringLiteral("TrackBar1"))->Position(), 50);
}

TEST_F(FrontPanel, DisplaySwitchFadesOutZeroingTheControlsAndBackIn)
{
    MainWindow& f = open_form();
    f.trackbar(QStringLiteral("slidebar2"))->setPosition(500);
    f.trackbar(QStringLiteral("slidebar7"))->setPosition(9);
    f.trackbar(QStringLiteral("slidebar9"))->setPosition(1234);
    // 0x1C is the envelope bit plus volume 12; fading out must clear the 12 and leave 0x10.
    set_reg(8, 0x1C);
    f.on_display_tick();
    // The fade is stepped by direct calls to on_fade_tick, so the running timer must not add steps
    // of its own.
    f.oscilloscope().fade_timer()->stop();
    f.button(QStringLiteral("SpeedButton19"))->click();   // up: fade out
    // The display must still count as on after five steps, and go off with the sixth.
    for (int tick = 0; tick < 5; ++tick) f.oscilloscope().on_fade_tick();
    EXPECT_FALSE(f.oscilloscope().display_off()) << "six ticks to fade";
    f.oscilloscope().on_fade_tick();
    EXPECT_TRUE(f.oscilloscope().display_off());
    EXPECT_FALSE(f.oscilloscope().fade_timer()->isActive());
    for (unsigned r : {0u, 1u, 6u, 11u, 12u, 13u}) EXPECT_EQ(reg(r), 0) << "register " << r;
    EXPECT_EQ(reg(8), 0x10) << "the volume keeps its envelope bit";
    EXPECT_FALSE(f.trackbar(QStringLiteral("slidebar1"))->isEnabled());
    EXPECT_FALSE(f.button(QStringLiteral("SpeedButton7"))->Down());
    // The chip is changed while the display is off. The slider must stay at 0 now, and show this
    // 77 after the fade in.
    set_reg(0, 77);
    f.on_display_tick();
    EXPECT_EQ(f.trackbar(QStringLiteral("slidebar2"))->Position(), 0) << "no read-back while off";
    EXPECT_TRUE(shows_text(f.panel(QStringLiteral("VexaPanel2")), 42, 95, QStringLiteral("0000")));
    EXPECT_TRUE(shows_text(f.panel(QStringLiteral("VexaPanel6")), 40, 95, QStringLiteral("00000")));

    f.button(QStringLiteral("SpeedButton19"))->click();   // down: fade in
    f.oscilloscope().fade_timer()->stop();
    // The way in is not the mirror of the way out: the first step already turns the display on and
    // enables the controls, and the other five finish the fade.
    f.oscilloscope().on_fade_tick();
    EXPECT_FALSE(f.oscilloscope().display_off());
    EXPECT_TRUE(f.trackbar(QStringLiteral("slidebar1"))->isEnabled());
    for (int tick = 0; tick < 5; ++tick) f.oscilloscope().on_fade_tick();
    EXPECT_FALSE(f.oscilloscope().fade_timer()->isActive());
    f.on_display_tick();
    EXPECT_EQ(f.trackbar(QStringLiteral("slidebar2"))->Position(), 77);
}

TEST_F(FrontPanel, OscilloscopeDrawsTheLastFrameOnItsGrid)
{
    MainWindow& f = open_form();
    f.audio().stop();   // this test renders the frames itself
    // The classic stage takes no offset off an envelope's levels; the hi-fi
    // one centres every level.
    engine->set_classic_output(true);
    Panel* scope = f.panel(QStringLiteral("VexaPanel1"));
    const QColor grid(0, 85, 0);
    const QColor trace(0, 238, 0);
    // The middle row of the drawing area: 71 / 2 is 35 in integers, plus the edge of 2 gives row
    // 37.
    const int mid = (75 - 4) / 2 + 2;
    // Rows of the trace between the first and last column it covers.
    auto trace_rows = [&](int& top, int& bottom) {
        const QImage& img = scope->Canvas();
        // Starting values no row can have, so a picture with no trace at all fails the comparisons
        // instead of passing by chance.
        top = 1000;
        bottom = -1;
        for (int x = 6; x <= 398; ++x)
            for (int y = 2; y < 73; ++y)
                if (QColor(img.pixel(x, y)) == trace) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
    };
    f.on_display_tick();
    // 71 / 8 is 8 in integers, so this looks at row 13 for a horizontal grid line.
    EXPECT_EQ(QColor(scope->Canvas().pixel(7, (71 / 8) * 1 + 5)), grid);
    EXPECT_EQ(QColor(scope->Canvas().pixel(13, 30)), grid);
    int top = 0;
    int bottom = 0;
    trace_rows(top, bottom);
    EXPECT_EQ(top, mid) << "a silent chip draws a flat line in the middle";
    EXPECT_EQ(bottom, mid);

    // Channel A alone sounds: period 0x011C is 284, mixer 0x3E clears bit 0 only, and the volume
    // is the full 15.
    set_reg(0, 0x1C);
    set_reg(1, 0x01);
    set_reg(7, 0x3E);
    set_reg(8, 15);
    {
        // Let the output's DC correction settle on the new level first.
        std::lock_guard lock(engine->mutex);
        int16_t scratch[kMaxSamplesPerFrame];
        for (int frame = 0; frame < 100; ++frame) engine->chip.render_frame(scratch);
    }
    // The device hands buffers back in real time; wait for one frame.
    int rendered = 0;
    // Waits up to 300 times 10 milliseconds, about three seconds, and leaves as soon as a frame
    // has been rendered; the assertion after it reports a device that gave no buffer back.
    for (int pass = 0; pass < 300 && rendered == 0; ++pass) {
        rendered += f.audio().fill_ring();
        if (rendered == 0) QThread::msleep(10);
    }
    ASSERT_GT(rendered, 0);
    f.on_display_tick();
    trace_rows(top, bottom);
    // A margin of five rows on either side of 37 keeps a nearly flat trace from passing as a
    // square wave.
    EXPECT_LT(top, mid - 5) << "a square wave swings above";
    EXPECT_GT(bottom, mid + 5) << "and below the middle";
}

// A tick draws only what changed, and nothing while the window is
// minimised: marks put on the canvases stay until their display changes.
TEST_F(FrontPanel, TheDisplayDrawsOnlyWhatChangedAndOnlyWhenSeen)
{
    MainWindow& f = open_form();
    f.audio().stop();   // this test renders the frames itself
    Panel* scope = f.panel(QStringLiteral("VexaPanel1"));
    Panel* channel_a = f.panel(QStringLiteral("VexaPanel2"));
    Panel* times = f.panel(QStringLiteral("VexaPanel11"));
    const QColor mark(255, 0, 255);
    auto put_marks = [&] {
        // One magenta pixel each, in a place the display would draw over: (100, 30) on the
        // oscilloscope and (20, 97) in channel A's number.
        for (Panel* p : {scope, channel_a}) p->Canvas().setPixel(p == scope ? 100 : 20, p == scope ? 30 : 97, mark.rgb());
        times->Canvas().setPixel(10, 6, mark.rgb());
    };
    auto marked = [&](Panel* p) {
        return p == times ? QColor(p->Canvas().pixel(10, 6)) == mark
                          : QColor(p->Canvas().pixel(p == scope ? 100 : 20, p == scope ? 30 : 97)) == mark;
    };
    // The first tick brings the panels up to date before they are marked, so the second has
    // nothing new to draw and the marks must survive it.
    f.on_display_tick();
    put_marks();
    f.on_display_tick();
    EXPECT_TRUE(marked(scope)) << "a silent chip: the same picture is not drawn again";
    EXPECT_TRUE(marked(channel_a));
    EXPECT_TRUE(marked(times));

    set_reg(8, 9);   // channel A's volume: its numbers change, and the trace
    set_reg(7, 0x3E);
    set_reg(0, 0x40);
    {
        std::lock_guard lock(engine->mutex);
        int16_t frame[kMaxSamplesPerFrame];
        // The frames go through the engine with its mutex already held, and give the oscilloscope
        // a new trace to show.
        for (int i = 0; i < 5; ++i) engine->render_next_frame_locked(frame);
    }
    f.showMinimized();
    // Lets the minimising take effect before the tick that must draw nothing.
    QCoreApplication::processEvents();
    f.on_display_tick();
    EXPECT_TRUE(marked(channel_a)) << "minimised: nothing is drawn";
    EXPECT_TRUE(marked(scope));

    f.showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Marked afresh after the window is back, so the checks below judge the next tick and not what
    // restoring it may have drawn.
    put_marks();
    f.on_display_tick();
    // The volume changed while the window was minimised, so the change must have been kept for the
    // first tick that can show it.
    EXPECT_FALSE(marked(channel_a)) << "seen again: what changed is drawn";
    EXPECT_TRUE(shows_text(channel_a, 14, 95, QStringLiteral("09")));
    EXPECT_TRUE(marked(times)) << "the time did not change";
}

// What reaches the screen: nothing for a tick that changes nothing, and
// for a changed number only the pixels that changed.
TEST_F(FrontPanel, AnUnchangedTickPaintsNothing)
{
    MainWindow& f = open_form();
    f.audio().stop();   // this test renders the frames itself
    auto tick = [&] {
        f.on_display_tick();
        // Qt delivers paint requests from the event loop, so without this call the recorder would
        // miss what the tick asked for.
        QCoreApplication::processEvents();
    };
    // Two ticks settle the picture first, so that paints left from opening the window are not
    // counted.
    tick();
    tick();
    {
        PaintRecorder recorder(&f);
        for (int i = 0; i < 5; ++i) tick();
        // The text after the check is evaluated on failure alone, when there is at least one
        // paint, so front() is not called on an empty list.
        EXPECT_TRUE(recorder.paints.empty()) << recorder.paints.size() << " paints, the first of "
                                             << recorder.paints.front().widget->objectName().toStdString();
    }
    set_reg(8, 9);   // channel A's volume: "00" becomes "09"
    PaintRecorder recorder(&f);
    tick();
    Panel* channel_a = f.panel(QStringLiteral("VexaPanel2"));
    std::vector<QRect> box_paints;
    // Other widgets may repaint for the new volume as well; only the paints of channel A's box are
    // judged.
    for (const auto& p : recorder.paints)
        if (p.widget == channel_a) box_paints.push_back(p.rect);
    ASSERT_FALSE(box_paints.empty()) << "the new volume is shown";
    for (const QRect& r : box_paints) {
        // The value is drawn from row 95 down, the same height at which shows_text looks for it.
        EXPECT_GE(r.top(), 95) << "only the value's row";
        EXPECT_LT(r.width() * r.height(), 20 * 14) << "only the changed digit, not the box";
    }
    EXPECT_TRUE(shows_text(channel_a, 14, 95, QStringLiteral("09")));
}

TEST_F(FrontPanel, LoudFramesLeaveNothingOutsideTheOscilloscopeScreen)
{
    MainWindow& f = open_form();
    f.audio().stop();   // this test renders the frames itself
    // The classic stage takes no offset off an envelope's levels; the hi-fi
    // one centres every level.
    engine->set_classic_output(true);
    Panel* scope = f.panel(QStringLiteral("VexaPanel1"));
    // Drawn once with a silent chip, so the picture copied next holds the panel's edge as it
    // should stay.
    f.on_display_tick();
    // The screen is (2, 2)..(399, 72); the panel's edge lies around it.
    const QImage quiet = scope->Canvas().copy();
    // Three tones in step, each at the envelope's held top level (shape 13):
    // no offset is taken off the envelope's levels, so the trace swings about
    // 45 pixels up from the middle, well past the screen.
    for (unsigned ch = 0; ch < 3; ++ch) {
        // Each channel gets period 0x0200, or 512, so the three waves add up; 0x10 in its volume
        // register hands the level to the envelope.
        set_reg(2 * ch, 0x00);
        set_reg(2 * ch + 1, 0x02);
        set_reg(8 + ch, 0x10);
    }
    // With the shortest period the envelope is soon at its held level.
    set_reg(11, 1);
    set_reg(12, 0);
    set_reg(13, 0x0D);
    // 0x38 clears bits 0 to 2, which lets the three tones through, and sets bits 3 to 5, which
    // keeps the noise out.
    set_reg(7, 0x38);
    int rendered = 0;
    for (int pass = 0; pass < 300 && rendered < 4; ++pass) {
        rendered += f.audio().fill_ring();
        if (rendered < 4) QThread::msleep(10);
    }
    ASSERT_GE(rendered, 4);
    f.on_display_tick();
    const QImage loud = scope->Canvas();
    const QColor trace(0, 238, 0);
    bool top_reached = false;
    for (int x = 6; x <= 398; ++x) top_reached = top_reached || QColor(loud.pixel(x, 2)) == trace;
    // Without this the edge comparison would prove nothing: a quiet trace never comes near the
    // edge.
    ASSERT_TRUE(top_reached) << "the frame is loud enough to reach the screen's top row";
    for (int y = 0; y < loud.height(); ++y) {
        for (int x = 0; x < loud.width(); ++x) {
            // Only pixels outside the screen are compared, since those inside differ by design.
            // The assertion ends the test at the first stale pixel instead of listing hundreds.
            if (y < 2 || y > 72 || x < 2 || x > 399) {
                ASSERT_EQ(loud.pixel(x, y), quiet.pixel(x, y)) << "stale pixel at " << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace korvel::test
