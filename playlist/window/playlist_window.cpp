// TForm4: creation from the layout table, the buttons and what the playlist
// commands ask of the window.
#include "playlist/window/playlist_window.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <mutex>

#include "app/controls.h"
#include "app/dialogs.h"
#include "app/look.h"
#include "app/vexa_panel.h"
#include "engine/engine.h"
#include "player/player.h"
#include "player/window/window_parts.h"
#include "playlist/window/list_panel.h"

namespace korvel::ui {

namespace {

const char kCaption[] = "Playlist";
const char kScoresFilter[] = "Ymk ym Files|*.ymk; *.bin";
const char kPlaylistFilter[] = "Playlist|*.pls";

constexpr int kClientWidth = 569;
constexpr int kClientHeight = 286;

enum class Kind { Label, Panel, List, Scroll, Button, ModeButton, Field };

struct Row {
    Kind kind;
    Place place;
    const char* text;   // label caption, or button caption
    const char* tip;    // what a button does
};

// The window's controls, in the order they are created.
const Row kLayout[] = {
    {Kind::Label, {"Panel4", "", 114, 9, 425, 17}, "PlayList", nullptr},
    {Kind::Panel, {"VexaPanel2", "", 114, 32, 425, 172}, nullptr, nullptr},
    {Kind::List, {"VexaPanel1", "VexaPanel2", 3, 3, 420, 167}, nullptr, nullptr},
    {Kind::Scroll, {"ScrollBar1", "", 548, 32, 10, 173}, nullptr, nullptr},
    {Kind::Label, {"Panel10", "", 8, 32, 100, 17}, "Add Score.           ", nullptr},
    {Kind::Button, {"SpeedButton1", "Panel10", 89, 3, 8, 12}, "", "Add score files before the current entry"},
    {Kind::Label, {"Panel9", "", 8, 55, 100, 17}, "Delete Score.       ", nullptr},
    {Kind::Button, {"SpeedButton2", "Panel9", 89, 3, 8, 12}, "", "Delete the current entry"},
    {Kind::Label, {"Panel8", "", 8, 85, 100, 17}, "Load Playlist.        ", nullptr},
    {Kind::Button, {"SpeedButton5", "Panel8", 89, 3, 8, 12}, "", "Load a playlist file"},
    {Kind::Label, {"Panel7", "", 8, 106, 100, 17}, "Save Playlist.        ", nullptr},
    {Kind::Button, {"SpeedButton6", "Panel7", 89, 3, 8, 12}, "", "Save the playlist"},
    {Kind::Label, {"Panel6", "", 8, 127, 100, 17}, "Clear Playlist.         ", nullptr},
    {Kind::Button, {"SpeedButton7", "Panel6", 89, 3, 8, 12}, "", "Empty the playlist"},
    {Kind::Label, {"Panel5", "", 8, 157, 100, 17}, "Repeats : 00        ", nullptr},
    {Kind::Button, {"SpeedButton3", "Panel5", 74, 3, 12, 12}, "-", "One repeat fewer"},
    {Kind::Button, {"SpeedButton4", "Panel5", 86, 3, 12, 12}, "+", "One repeat more"},
    {Kind::Panel, {"Panel24", "", 8, 187, 100, 17}, nullptr, nullptr},
    {Kind::ModeButton, {"SpeedButton11", "Panel24", 74, 2, 8, 12}, nullptr, "Normal play"},
    {Kind::ModeButton, {"SpeedButton13", "Panel24", 82, 2, 8, 12}, nullptr, "Repeat play"},
    {Kind::ModeButton, {"SpeedButton14", "Panel24", 90, 2, 8, 12}, nullptr, "Random play"},
    {Kind::Label, {"Panel1", "", 8, 211, 100, 21}, "Song Name.", nullptr},
    {Kind::Field, {"Edit1", "", 114, 211, 425, 21}, nullptr, nullptr},
    {Kind::Label, {"Panel2", "", 8, 235, 100, 21}, "Author.", nullptr},
    {Kind::Field, {"Edit2", "", 114, 235, 425, 21}, nullptr, nullptr},
    {Kind::Label, {"Panel3", "", 8, 259, 100, 21}, "Converter Name.", nullptr},
    {Kind::Field, {"Edit3", "", 114, 259, 425, 21}, nullptr, nullptr},
};

const char* const kModeButtons[] = {"SpeedButton11", "SpeedButton13", "SpeedButton14"};

const char kScrollBarStyle[] =
    "QScrollBar:vertical { background: black; width: 10px; margin: 10px 0 10px 0; }"
    "QScrollBar::handle:vertical { background: rgb(0, 150, 0); min-height: 8px; }"
    "QScrollBar::add-line:vertical { background: rgb(24, 40, 24); height: 10px;"
    " subcontrol-position: bottom; subcontrol-origin: margin; }"
    "QScrollBar::sub-line:vertical { background: rgb(24, 40, 24); height: 10px;"
    " subcontrol-position: top; subcontrol-origin: margin; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: black; }";

QString from_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
QString from_path(const std::string& path) { return QString::fromLocal8Bit(path.c_str()); }

std::optional<std::string> to_path(const QString& chosen)
{
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toLocal8Bit().toStdString();
}

}  // namespace

TForm4::TForm4(Engine& engine, Player& player, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      engine_(engine), player_(player), dialogs_(dialogs),
      commands_(std::make_unique<PlaylistCommands>(engine, *this))
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setFont(panel_font());
    setFixedSize(kClientWidth, kClientHeight);
    build();
    scroll_playlist();
}

TForm4::~TForm4() = default;

void TForm4::build()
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
        case Kind::Panel: w = new TVexaPanel(parent); break;
        case Kind::List: {
            auto* list = new ListPanel(parent);
            list->on_press = [this](QMouseEvent* e) { list_pressed(e); };
            list->on_double_click = [this](QMouseEvent* e) { list_double_clicked(e); };
            // The wheel moves through the list as the scroll bar does.
            list->on_wheel = [this](int notches) { ScrollBar1->setValue(ScrollBar1->value() - notches); };
            w = VexaPanel1 = list;
            break;
        }
        case Kind::Scroll: {
            auto* s = new QScrollBar(Qt::Vertical, parent);
            s->setStyleSheet(QString::fromLatin1(kScrollBarStyle));
            s->setRange(0, 0);
            s->setPageStep(13);
            w = ScrollBar1 = s;
            break;
        }
        case Kind::Button:
        case Kind::ModeButton: {
            const bool mode = row.kind == Kind::ModeButton;
            auto* b = new SpeedButton(mode ? Glyph::Dot : Glyph::None, mode ? 1 : 0, false, parent);
            if (row.text) b->setCaption(QString::fromLatin1(row.text));
            b->setToolTip(QString::fromLatin1(row.tip));
            w = b;
            break;
        }
        case Kind::Field: {
            // The names of the loaded score, shown here; they are edited in
            // the score information window.
            auto* f = new NameEdit(parent);
            f->setReadOnly(true);
            fields_[field++] = f;
            w = f;
            break;
        }
        }
        place(w, row.place);
    }
    Panel24 = panel(QStringLiteral("Panel24"));
    Panel5 = caption_panel(QStringLiteral("Panel5"));

    const struct {
        const char* name;
        void (TForm4::*handler)();
    } clicks[] = {
        {"SpeedButton1", &TForm4::SpeedButton1Click}, {"SpeedButton2", &TForm4::SpeedButton2Click},
        {"SpeedButton5", &TForm4::SpeedButton5Click}, {"SpeedButton6", &TForm4::SpeedButton6Click},
        {"SpeedButton7", &TForm4::SpeedButton7Click}, {"SpeedButton3", &TForm4::SpeedButton3Click},
        {"SpeedButton4", &TForm4::SpeedButton4Click},
    };
    for (const auto& c : clicks) {
        const auto handler = c.handler;
        button(QString::fromLatin1(c.name))->OnClick = [this, handler] { (this->*handler)(); };
    }
    for (int32_t m = 0; m < 3; ++m) {
        mode_buttons_[m] = button(QString::fromLatin1(kModeButtons[m]));
        mode_buttons_[m]->OnClick = [this, m] { play_mode_clicked(m); };
    }
    mode_buttons_[0]->setDown(true);

    VexaPanel1->OnPaint = [this](TVexaPanel*) { VexaPanel1Paint(); };
    Panel24->OnPaint = [this](TVexaPanel*) { Playmode_paint(); };
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] {
        if (!syncing_) ScrollBar1Change();
    });
}

TVexaPanel* TForm4::panel(const QString& name) const { return findChild<TVexaPanel*>(name); }

SpeedButton* TForm4::button(const QString& name) const { return findChild<SpeedButton*>(name); }

CaptionPanel* TForm4::caption_panel(const QString& name) const { return findChild<CaptionPanel*>(name); }

QWidget* TForm4::list() const { return VexaPanel1; }

// ---- The buttons -----------------------------------------------------------------

void TForm4::SpeedButton1Click()
{
    commands_->add_score();
    after_command();
}

void TForm4::SpeedButton2Click()
{
    commands_->delete_score();
    after_command();
}

void TForm4::SpeedButton5Click()
{
    commands_->load_playlist();
    after_command();
}

void TForm4::SpeedButton6Click()
{
    commands_->save_playlist();
    after_command();
}

void TForm4::SpeedButton7Click()
{
    commands_->clear();
    after_command();
}

void TForm4::SpeedButton3Click()
{
    commands_->repeats_minus();
    after_command();
}

void TForm4::SpeedButton4Click()
{
    commands_->repeats_plus();
    after_command();
}

void TForm4::play_mode_clicked(int32_t mode)
{
    commands_->set_play_mode(mode);
    after_command();
}

void TForm4::after_command()
{
    if (list_dirty_) {
        list_dirty_ = false;
        scroll_playlist();
    }
    if (mode_dirty_) {
        mode_dirty_ = false;
        Playmode_paint();
    }
}

// ---- The play mode -------------------------------------------------------------------

void TForm4::Playmode_paint()
{
    {
        std::lock_guard lock(engine_.mutex);
        mode_ = engine_.playlist.play_mode;
    }
    mode_text(mode_, true);
}

void TForm4::mode_text(int32_t mode, bool with_blanks)
{
    static const char* const kTexts[2][3] = {
        {"Normal Play", "Repeat Play", "Random Play"},
        {"Normal Play  ", "Repeat Play ", "Random Play"},
    };
    if (mode < 0 || mode > 2) return;
    {
        CanvasPainter c(Panel24);
        text_out(c, 8, 2, QString::fromLatin1(kTexts[with_blanks ? 1 : 0][mode]));
    }
    mode_buttons_[mode]->setDown(true);
}

// ---- What the main window passes on ---------------------------------------------------

void TForm4::after_load()
{
    scroll_playlist();
    {
        std::lock_guard lock(engine_.mutex);
        mode_ = engine_.playlist.play_mode;
    }
    mode_text(mode_, false);
}

void TForm4::names_changed(const QString& song, const QString& author, const QString& converter,
                           bool in_playlist_window)
{
    const QString blank = QStringLiteral(" ");
    fields_[0]->setText(in_playlist_window ? song : blank);
    fields_[1]->setText(in_playlist_window ? author : blank);
    fields_[2]->setText(in_playlist_window ? converter : blank);
}

// ---- What the commands ask -------------------------------------------------------------

QWidget* TForm4::dialog_parent()
{
    if (isVisible()) return this;
    return QApplication::activeWindow();
}

void TForm4::message(std::string_view caption, std::string_view text)
{
    dialogs_.inform(dialog_parent(), from_text(text), from_text(caption));
}

bool TForm4::ask(std::string_view caption, std::string_view text)
{
    return dialogs_.ask(dialog_parent(), from_text(text), from_text(caption));
}

std::vector<std::string> TForm4::choose_scores()
{
    std::string folder;
    {
        std::lock_guard lock(engine_.mutex);
        folder = engine_.settings.ym_files_dir;
    }
    std::vector<std::string> paths;
    for (const QString& chosen :
         dialogs_.open_files(dialog_parent(), QString::fromLatin1(kScoresFilter), from_path(folder)))
        if (std::optional<std::string> path = to_path(chosen)) paths.push_back(*path);
    return paths;
}

std::optional<std::string> TForm4::choose_playlist_to_load(const std::string& initial_dir)
{
    return to_path(
        dialogs_.open_file(dialog_parent(), QString::fromLatin1(kPlaylistFilter), QString(), from_path(initial_dir)));
}

std::optional<std::string> TForm4::choose_playlist_to_save(const std::string& initial_dir)
{
    return to_path(dialogs_.save_file(dialog_parent(), QString::fromLatin1(kPlaylistFilter), QStringLiteral("pls"),
                                      from_path(initial_dir), QString()));
}

// ---- The window --------------------------------------------------------------------------

void TForm4::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint_background(p, rect());
}

void TForm4::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    scroll_playlist();
}

}  // namespace korvel::ui
