// TForm1's left column: machine, clock skip, buffers, the display switch, the
// transport block, the time texts and the format tag; and the oscilloscope box.
#include <QString>
#include <QTimer>

#include "app/controls.h"
#include "app/look.h"
#include "app/main_window.h"
#include "app/vexa_panel.h"

namespace korvel::ui {

namespace {

struct PanelRow {
    const char* name;
    int x, y, w, h;
};

const PanelRow kSidePanels[] = {
    {"Panel24", 8, 4, 89, 17},     {"VexaPanel9", 8, 25, 89, 32},  {"VexaPanel8", 8, 61, 89, 32},
    {"VexaPanel7", 8, 96, 89, 17}, {"VexaPanel10", 8, 116, 89, 66}, {"VexaPanel11", 8, 188, 89, 29},
    {"Panel29", 8, 222, 89, 17},   {"VexaPanel1", 106, 25, 402, 75},
};

struct ButtonRow {
    const char* name;
    const char* panel;
    int x, y, w, h;
    Glyph glyph;
    int group;          // 0: push button
    bool allow_all_up;  // a latched button may be let up again
    bool down;          // at start
};

const ButtonRow kSideButtons[] = {
    {"SpeedButton11", "Panel24", 62, 2, 8, 12, Glyph::Dot, 1, false, true},
    {"SpeedButton13", "Panel24", 70, 2, 8, 12, Glyph::Dot, 1, false, false},
    {"SpeedButton14", "Panel24", 78, 2, 8, 12, Glyph::Dot, 1, false, false},
    {"SpeedButton19", "VexaPanel7", 78, 2, 8, 12, Glyph::Dot, 2, true, true},
    {"SpeedButton12", "VexaPanel11", 78, 2, 8, 12, Glyph::Dot, 3, true, false},
    {"SpeedButton16", "VexaPanel10", 2, 2, 26, 22, Glyph::Previous, 0, false, false},
    {"SpeedButton17", "VexaPanel10", 28, 1, 33, 22, Glyph::Stop, 4, false, true},
    {"SpeedButton20", "VexaPanel10", 61, 2, 26, 22, Glyph::Next, 0, false, false},
    {"SpeedButton15", "VexaPanel10", 20, 25, 26, 22, Glyph::Play, 4, false, false},
    {"SpeedButton18", "VexaPanel10", 46, 25, 26, 22, Glyph::Pause, 4, false, false},
};

struct BarRow {
    const char* name;
    const char* panel;
    int x, y, w, h, min, max;
};

const BarRow kSideBars[] = {
    {"TrackBar2", "VexaPanel9", 2, 13, 85, 12, 1, 45},
    {"TrackBar3", "VexaPanel8", 2, 13, 85, 12, 3, 127},
    {"TrackBar1", "VexaPanel10", 3, 49, 83, 12, 0, 0},
};

// The machine names, blanks included: each overwrites the longer ones.
const char* const kMachineNames[] = {"Atari ST!.   ", "Amstrad!  ", "Spectrum!"};
const uint32_t kMachineClocks[] = {kAtariClock, kAmstradClock, kSpectrumClock};

}  // namespace

void TForm1::build_side_panel(QWidget* client)
{
    for (const PanelRow& row : kSidePanels) {
        auto* p = new TVexaPanel(client);
        p->setObjectName(QString::fromLatin1(row.name));
        p->setGeometry(row.x, row.y, row.w, row.h);
    }
    Panel24 = panel(QStringLiteral("Panel24"));
    VexaPanel1 = panel(QStringLiteral("VexaPanel1"));
    VexaPanel7 = panel(QStringLiteral("VexaPanel7"));
    VexaPanel8 = panel(QStringLiteral("VexaPanel8"));
    VexaPanel9 = panel(QStringLiteral("VexaPanel9"));
    VexaPanel10 = panel(QStringLiteral("VexaPanel10"));
    VexaPanel11 = panel(QStringLiteral("VexaPanel11"));
    Panel29 = panel(QStringLiteral("Panel29"));
    Panel29->setCaption(QStringLiteral("YM:---"));

    for (const ButtonRow& row : kSideButtons) {
        auto* b = new SpeedButton(row.glyph, row.group, row.allow_all_up, panel(QString::fromLatin1(row.panel)));
        b->setObjectName(QString::fromLatin1(row.name));
        b->setGeometry(row.x, row.y, row.w, row.h);
        b->setDown(row.down);
    }
    for (const BarRow& row : kSideBars) {
        auto* t = new TrackBar(Qt::Horizontal, panel(QString::fromLatin1(row.panel)));
        t->setObjectName(QString::fromLatin1(row.name));
        t->setGeometry(row.x, row.y, row.w, row.h);
        t->setRange(row.min, row.max);
    }
    TrackBar1 = trackbar(QStringLiteral("TrackBar1"));
    TrackBar2 = trackbar(QStringLiteral("TrackBar2"));
    TrackBar3 = trackbar(QStringLiteral("TrackBar3"));
    SpeedButton12 = button(QStringLiteral("SpeedButton12"));
    SpeedButton19 = button(QStringLiteral("SpeedButton19"));
    machine_buttons_ = {button(QStringLiteral("SpeedButton11")), button(QStringLiteral("SpeedButton13")),
                        button(QStringLiteral("SpeedButton14"))};

    transport_buttons_ = {button(QStringLiteral("SpeedButton16")), button(QStringLiteral("SpeedButton17")),
                          button(QStringLiteral("SpeedButton20")), button(QStringLiteral("SpeedButton15")),
                          button(QStringLiteral("SpeedButton18"))};
    for (int i = 0; i < 5; ++i) transport_buttons_[i]->OnClick = [this, i] { transport_clicked(i); };
    TrackBar1->OnChange = [this] { TrackBar1Change(); };
    for (int m = 0; m < 3; ++m) machine_buttons_[m]->OnClick = [this, m] { machine_clicked(m); };
    SpeedButton19->OnClick = [this] { SpeedButton19Click(); };
    SpeedButton12->OnClick = [this] { SpeedButton12Click(); };
    TrackBar2->OnChange = [this] { TrackBar2Change(); };
    TrackBar3->OnChange = [this] { TrackBar3Change(); };

    Panel24->OnPaint = [this](TVexaPanel*) { Machine_paint(); };
    VexaPanel9->OnPaint = [this](TVexaPanel* p) { draw_tuning_label(p, "Clk. Skips : ", TrackBar2->Position()); };
    VexaPanel8->OnPaint = [this](TVexaPanel* p) { draw_tuning_label(p, "Buffer : ", TrackBar3->Position()); };
    VexaPanel7->OnPaint = [](TVexaPanel* p) {
        CanvasPainter c(p);
        text_out(c, 4, 2, QStringLiteral("Update Display"));
    };
    VexaPanel11->OnPaint = [this](TVexaPanel*) { draw_time_panel(); };
}

TVexaPanel* TForm1::panel(const QString& name) const { return findChild<TVexaPanel*>(name); }

TrackBar* TForm1::trackbar(const QString& name) const { return findChild<TrackBar*>(name); }

SpeedButton* TForm1::button(const QString& name) const { return findChild<SpeedButton*>(name); }

void TForm1::machine_clicked(int machine)
{
    {
        std::lock_guard lock(engine_.mutex);
        engine_.player.machine = machine;
        seen_.machine = machine;
        engine_.chip.state.chip_clock = kMachineClocks[machine];
        engine_.chip.build_tone_table();
    }
    Machine_paint();
}

void TForm1::Machine_paint()
{
    const int32_t m = seen_.machine;
    if (m < 0 || m > 2) return;
    CanvasPainter c(Panel24);
    text_out(c, 4, 2, QString::fromLatin1(kMachineNames[m]));
}

void TForm1::draw_tuning_label(TVexaPanel* p, const char* prefix, int value)
{
    CanvasPainter c(p);
    text_out(c, 4, 2, QString::fromLatin1(prefix) + zero_padded(value, 3));
}

void TForm1::TrackBar2Change()
{
    draw_tuning_label(VexaPanel9, "Clk. Skips : ", TrackBar2->Position());
    std::lock_guard lock(engine_.mutex);
    engine_.settings.clock_skip = TrackBar2->Position();
}

void TForm1::TrackBar3Change()
{
    draw_tuning_label(VexaPanel8, "Buffer : ", TrackBar3->Position());
    if (audio_) {
        audio_->set_buffer_count(TrackBar3->Position());   // the ring goes on at slot 0
        return;
    }
    std::lock_guard lock(engine_.mutex);
    engine_.settings.buffer_count = TrackBar3->Position();
}

void TForm1::SpeedButton19Click()
{
    display_switch_off_ = !SpeedButton19->Down();
    timer2_->start();
}

void TForm1::SpeedButton12Click()
{
    {
        std::lock_guard lock(engine_.mutex);
        engine_.player.remaining_time = SpeedButton12->Down() ? 1 : 0;
    }
    sync_player();
}

void TForm1::draw_time_panel()
{
    CanvasPainter c(VexaPanel11);
    text_out(c, 4, 2, time_text_);
    text_out(c, 4, 13, length_text_);
}

}  // namespace korvel::ui
