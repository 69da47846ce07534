#include "player/window/score_info_window.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "app/controls.h"
#include "app/look.h"
#include "app/vexa_panel.h"
#include "engine/engine.h"
#include "player/player.h"
#include "player/register_stream.h"
#include "player/time_text.h"
#include "player/window/window_parts.h"

namespace korvel::ui {

namespace {

// The window is 524 x 190 with its frame: a tool window's 3-pixel border
// and 18-pixel caption leave this much inside.
constexpr int kClientWidth = 518;
constexpr int kClientHeight = 166;

const char kCaption[] = "Edit.....";

enum class Kind { Label, Field, Panel, Bar, Button };

struct Row {
    Kind kind;
    Place place;
    const char* text;   // label caption, or button caption
    const char* tip;    // what a button does
};

// The window's controls, in the order they are created.
const Row kLayout[] = {
    {Kind::Label, {"Panel1", "", 12, 16, 89, 21}, "Song Name.", nullptr},
    {Kind::Field, {"Edit1", "", 108, 16, 393, 21}, nullptr, nullptr},
    {Kind::Label, {"Panel2", "", 12, 40, 89, 21}, "Author.", nullptr},
    {Kind::Field, {"Edit2", "", 108, 40, 393, 21}, nullptr, nullptr},
    {Kind::Label, {"Panel3", "", 13, 65, 89, 21}, "Converter Name.", nullptr},
    {Kind::Field, {"Edit3", "", 108, 64, 393, 21}, nullptr, nullptr},
    {Kind::Panel, {"VexaPanel1", "", 13, 93, 489, 41}, nullptr, nullptr},
    {Kind::Bar, {"TrackBar1", "VexaPanel1", 8, 8, 473, 17}, nullptr, nullptr},
    {Kind::Panel, {"VexaPanel3", "", 14, 140, 105, 17}, nullptr, nullptr},
    {Kind::Button, {"SpeedButton3", "VexaPanel3", 3, 3, 10, 12}, "L", "Loop from the position"},
    {Kind::Button, {"SpeedButton12", "VexaPanel3", 14, 3, 10, 12}, "-", "Loop one frame earlier"},
    {Kind::Button, {"SpeedButton13", "VexaPanel3", 25, 3, 10, 12}, "+", "Loop one frame later"},
    {Kind::Button, {"SpeedButton11", "VexaPanel3", 93, 3, 10, 12}, "X", "Cut everything before the position"},
    {Kind::Label, {"Panel6", "", 232, 140, 73, 17}, "00:00:00", nullptr},
    {Kind::Panel, {"VexaPanel2", "", 405, 140, 97, 17}, nullptr, nullptr},
    {Kind::Button, {"SpeedButton9", "VexaPanel2", 3, 3, 12, 12}, "-", "One frame shorter"},
    {Kind::Button, {"SpeedButton2", "VexaPanel2", 15, 3, 12, 12}, "+", "Eleven frames longer"},
    {Kind::Button, {"SpeedButton10", "VexaPanel2", 85, 3, 10, 12}, "E", "End at the position"},
};

// Where the loop time and the length stand in their panels.
constexpr QPoint kLoopTextAt(43, 2);
constexpr QPoint kLengthTextAt(35, 2);
// The markers: vertical lines from y 15 to 38; clearing reaches y 38.
constexpr int kMarkerTop = 15;
constexpr int kMarkerBottom = 38;
constexpr int kMarkerLeft = 15;

}  // namespace

TForm3::TForm3(Engine& engine, Player& player, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), engine_(engine), player_(player)
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setFont(panel_font());
    setFixedSize(kClientWidth, kClientHeight);
    build();
    take_score();
}

void TForm3::build()
{
    int field = 0;
    for (const Row& row : kLayout) {
        QWidget* parent = parent_in(this, row.place.parent);
        QWidget* w = nullptr;
        switch (row.kind) {
        case Kind::Label: {
            auto* p = new CaptionPanel(parent);
            p->setText(QString::fromLatin1(row.text));
            w = p;
            break;
        }
        case Kind::Field: {
            auto* f = new NameEdit(parent);
            const int index = field++;
            f->OnKeyUp = [this, index] { name_typed(index); };
            fields_[index] = f;
            w = f;
            break;
        }
        case Kind::Panel: w = new TVexaPanel(parent); break;
        case Kind::Bar: w = new TrackBar(Qt::Horizontal, parent); break;
        case Kind::Button: {
            auto* b = new SpeedButton(Glyph::None, 0, false, parent);
            b->setCaption(QString::fromLatin1(row.text));
            b->setToolTip(QString::fromLatin1(row.tip));
            w = b;
            break;
        }
        }
        place(w, row.place);
    }
    VexaPanel1 = panel(QStringLiteral("VexaPanel1"));
    VexaPanel2 = panel(QStringLiteral("VexaPanel2"));
    VexaPanel3 = panel(QStringLiteral("VexaPanel3"));
    Panel6 = findChild<CaptionPanel*>(QStringLiteral("Panel6"));
    TrackBar1 = findChild<TrackBar*>(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 0);
    TrackBar1->OnChange = [this] { TrackBar1Change(); };

    const struct {
        const char* name;
        void (TForm3::*handler)();
    } clicks[] = {
        {"SpeedButton3", &TForm3::SpeedButton3Click},   {"SpeedButton12", &TForm3::SpeedButton12Click},
        {"SpeedButton13", &TForm3::SpeedButton13Click}, {"SpeedButton11", &TForm3::SpeedButton11Click},
        {"SpeedButton9", &TForm3::SpeedButton9Click},   {"SpeedButton2", &TForm3::SpeedButton2Click},
        {"SpeedButton10", &TForm3::SpeedButton10Click},
    };
    for (const auto& c : clicks) {
        const auto handler = c.handler;
        button(QString::fromLatin1(c.name))->OnClick = [this, handler] { (this->*handler)(); };
    }

    VexaPanel1->OnPaint = [this](TVexaPanel*) { VexaPanel1Paint(); };
    VexaPanel2->OnPaint = [this](TVexaPanel*) { VexaPanel2Paint(); };
    VexaPanel3->OnPaint = [this](TVexaPanel*) { Update_display(); };
}

TVexaPanel* TForm3::panel(const QString& name) const { return findChild<TVexaPanel*>(name); }

SpeedButton* TForm3::button(const QString& name) const { return findChild<SpeedButton*>(name); }

void TForm3::take_score()
{
    {
        std::lock_guard lock(engine_.mutex);
        const PlayerState& ps = engine_.player;
        loop_frame_ = ps.loop_frame;
        frame_count_ = ps.frame_count;
        position_ = ps.position;
        length_text_ = QString::fromLatin1(Print_len(ps).c_str());
    }
    loop_text_ = QString::fromLatin1(frame_time_text(loop_frame_).c_str());
    syncing_ = true;
    TrackBar1->setMax(std::max(frame_count_, 0));
    TrackBar1->setPosition(position_);
    syncing_ = false;
}

// ---- The seek bar and the names ----------------------------------------------

void TForm3::TrackBar1Change()
{
    // Positions the player reports are only shown.
    if (syncing_) return;
    const int32_t p = TrackBar1->Position();
    {
        std::lock_guard lock(engine_.mutex);
        if (engine_.chip.playing != 0) return;   // playing or paused: nothing else changes
    }
    player_.seek(p);   // replays to p and silences the chip
    std::string text;
    {
        std::lock_guard lock(engine_.mutex);
        // Replayed once more, so that the chip holds the sound at p.
        if (engine_.chip.playing == 0) Update_Player_register(engine_.player, engine_.chip);
        position_ = engine_.player.position;
        text = Print_Scoretime(engine_.player);
    }
    Panel6->setText(QString::fromLatin1(text.c_str()));
}

void TForm3::name_typed(int index)
{
    const std::string text = fields_[index]->text().toLatin1().toStdString();
    std::lock_guard lock(engine_.mutex);
    PlayerState& ps = engine_.player;
    std::string* names[3] = {&ps.song_name, &ps.author, &ps.converter_name};
    *names[index] = text;
}

// ---- Loop and length -------------------------------------------------------------

template <typename Edit> void TForm3::edit(Edit e)
{
    e();
    Update_display();
}

void TForm3::SpeedButton3Click() { edit([this] { player_.loop_to_position(); }); }
void TForm3::SpeedButton12Click() { edit([this] { player_.loop_minus(); }); }
void TForm3::SpeedButton13Click() { edit([this] { player_.loop_plus(); }); }
void TForm3::SpeedButton11Click() { edit([this] { player_.cut_before_position(); }); }
void TForm3::SpeedButton9Click() { edit([this] { player_.length_minus(); }); }
void TForm3::SpeedButton2Click() { edit([this] { player_.length_plus_11(); }); }
void TForm3::SpeedButton10Click() { edit([this] { player_.end_to_position(); }); }

// ---- Drawing -------------------------------------------------------------------------

int TForm3::marker_x(int64_t frame, int width, int32_t maximum)
{
    const double k = std::round((double(width) - kMarkerLeft) / (double(maximum) + 1.0) * 10000.0);
    const double x = std::round(double(frame) * k / 10000.0) + kMarkerLeft;
    return static_cast<int>(std::clamp(x, -1.0e6, 1.0e6));
}

void TForm3::Update_display()
{
    take_score();
    {
        CanvasPainter c(VexaPanel3);
        text_out(c, kLoopTextAt.x(), kLoopTextAt.y(), loop_text_);
    }
    VexaPanel2Paint();
    draw_markers(true);
}

void TForm3::VexaPanel2Paint()
{
    CanvasPainter c(VexaPanel2);
    text_out(c, kLengthTextAt.x(), kLengthTextAt.y(), length_text_);
}

void TForm3::VexaPanel1Paint()
{
    take_score();
    draw_markers(false);
}

void TForm3::draw_markers(bool clear)
{
    CanvasPainter c(VexaPanel1);
    if (clear) c.fillRect(QRect(QPoint(2, 2), QPoint(VexaPanel1->width() - 3, kMarkerBottom)), kBlack);
    c.setPen(kBrightGreen);
    const int width = TrackBar1->width();
    const int32_t maximum = TrackBar1->Max();
    for (const int32_t frame : {loop_frame_, frame_count_}) {
        const int x = marker_x(frame, width, maximum);
        c.drawLine(x, kMarkerTop, x, kMarkerBottom);
    }
}

// ---- What the main window passes on --------------------------------------------------

void TForm3::after_load() { Update_display(); }

void TForm3::loop_or_length_changed() { Update_display(); }

void TForm3::position_text(const QString& text)
{
    Panel6->setText(text);
    int32_t position, frame_count;
    {
        std::lock_guard lock(engine_.mutex);
        position = engine_.player.position;
        frame_count = engine_.player.frame_count;
    }
    syncing_ = true;
    TrackBar1->setMax(std::max(frame_count, 0));
    TrackBar1->setPosition(position);
    syncing_ = false;
    position_ = position;
}

void TForm3::names_changed(const QString& song, const QString& author, const QString& converter, bool)
{
    fields_[0]->setText(song);
    fields_[1]->setText(author);
    fields_[2]->setText(converter);
}

void TForm3::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint_background(p, rect());
}

void TForm3::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    Update_display();
}

}  // namespace korvel::ui
