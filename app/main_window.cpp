// TForm1: creation, the main menu, the other windows and the end of the run.
#include "app/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <cstdio>

#include "app/about_window.h"
#include "app/controls.h"
#include "app/look.h"
#include "app/settings_file.h"
#include "app/vexa_panel.h"
#include "tracker/sequencer.h"

namespace korvel::ui {

namespace {

// The area inside the window frame and below the menu bar: what a window of
// 524 x 288 outer pixels with a single border, a caption and a menu holds.
constexpr int kClientWidth = 518;
constexpr int kClientHeight = 244;

const char kCaption[] = "YM-2149 Korvel....";

// The black area behind the panels.
class ClientArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paint_background(p, rect());
    }
};

enum class Command {
    Load, Save, LoadPlaylist, SavePlaylist, Exit, SoundTracker, EditScore, PlayList, About,
    Rate11025, Rate22050, Rate44100, Rate44100Ox2, Rate44100Ox4, Rate44100Ox8,
};

struct MenuRow {
    const char* menu;   // top-level menu; "Freque&ncy" is a submenu of "&Option"
    const char* item;
    QKeyCombination shortcut;
    Command command;
};

constexpr QKeyCombination kNone{};

// The main menu, one row per item, in menu order.
const MenuRow kMenu[] = {
    {"&File", "&Load", Qt::ALT | Qt::Key_L, Command::Load},
    {"&File", "&Save", Qt::ALT | Qt::Key_S, Command::Save},
    {"&File", "Load Playlist", kNone, Command::LoadPlaylist},
    {"&File", "Save Playlist", kNone, Command::SavePlaylist},
    {"&File", "Exit", Qt::CTRL | Qt::Key_Q, Command::Exit},
    {"&Option", "Sound Tracker", kNone, Command::SoundTracker},
    {"&Option", "&Edit YM Score", Qt::ALT | Qt::Key_E, Command::EditScore},
    {"&Option", "PlayList", Qt::CTRL | Qt::Key_P, Command::PlayList},
    {"Freque&ncy", "11025", Qt::Key_F5, Command::Rate11025},
    {"Freque&ncy", "22050 Hz", Qt::Key_F6, Command::Rate22050},
    {"Freque&ncy", "44100 Hz", Qt::Key_F7, Command::Rate44100},
    {"Freque&ncy", "44100 Hz Ox2", Qt::Key_F8, Command::Rate44100Ox2},
    {"Freque&ncy", "44100 Hz Ox4", Qt::Key_F9, Command::Rate44100Ox4},
    {"Freque&ncy", "44100 Hz Ox8", Qt::Key_F10, Command::Rate44100Ox8},
    {"&Help", "&About", Qt::ALT | Qt::Key_A, Command::About},
};

}  // namespace

TForm1::TForm1(Engine& engine, WaveDevice& device, StartOptions options, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      engine_(engine), options_(std::move(options)), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setFont(panel_font());

    timer1_ = new QTimer(this);
    timer1_->setInterval(20);
    connect(timer1_, &QTimer::timeout, this, &TForm1::Timer1Timer);
    timer2_ = new QTimer(this);
    timer2_->setInterval(20);
    connect(timer2_, &QTimer::timeout, this, &TForm1::Timer2Timer);

    build_menu();
    auto* client = new ClientArea(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);
    build_side_panel(client);
    build_front_panel(client);
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());

    {
        // The tracker's start state: channel instruments, wave players, the
        // volume list and the render hook.
        std::lock_guard lock(engine_.mutex);
        set_up_tracker_start(engine_);
    }
    read_settings();

    // Sliders first, then the values they hold back into the settings, so
    // that a stored value outside a slider's range never survives.
    TrackBar2->setPosition(engine_.settings.clock_skip);
    TrackBar3->setPosition(engine_.settings.buffer_count);
    {
        std::lock_guard lock(engine_.mutex);
        engine_.settings.clock_skip = TrackBar2->Position();
        engine_.settings.buffer_count = TrackBar3->Position();
        engine_.player.frame_rate_byte = 50;
        engine_.player.machine = 0;
        engine_.chip.state.chip_clock = kAtariClock;
        const int32_t rate = engine_.settings.sample_rate;
        // A stored rate of 0 or below would divide by zero; such a setting
        // matches no rate setup and stays silent until one is chosen.
        if (rate > 0) engine_.chip.render_settings.units_per_sample = kUnitsPerSecond / rate;
        engine_.chip.build_noise_table(engine_.noise_seed());
        engine_.chip.build_tone_table();
        engine_.chip.Reset_Ym2149();
    }
    draw_tuning_label(VexaPanel9, "Clk. Skips : ", TrackBar2->Position());
    draw_tuning_label(VexaPanel8, "Buffer : ", TrackBar3->Position());

    player_ = std::make_unique<Player>(engine_, *this);
    playlist_commands_ = std::make_unique<PlaylistCommands>(engine_, *this);
    {
        std::lock_guard lock(engine_.mutex);
        engine_.frame_listener = player_.get();
    }
    audio_ = std::make_unique<AudioOutput>(engine_, device, *this);
    audio_->prepare_wave_output();
    // Settings that match no setup leave the sound off until a rate is chosen.
    audio_->apply_stored_setup();

    centre_on_screen(this);
    timer1_->start();
}

TForm1::~TForm1()
{
    timer1_->stop();
    timer2_->stop();
    audio_->stop();
    {
        std::lock_guard lock(engine_.mutex);
        engine_.frame_listener = nullptr;
    }
    player_.reset();
    audio_.reset();
    if (options_.settings_path.empty()) return;
    Settings s;
    {
        std::lock_guard lock(engine_.mutex);
        s = engine_.settings;
    }
    s.buffer_count = TrackBar3->Position();
    s.clock_skip = TrackBar2->Position();
    std::string error;
    if (!save_settings_file(options_.settings_path, s, error))
        std::fprintf(stderr, "korvel: the settings were not saved: %s\n", error.c_str());
}

void TForm1::read_settings()
{
    if (options_.settings_path.empty()) return;
    Settings loaded;
    load_settings_file(options_.settings_path, loaded);
    std::lock_guard lock(engine_.mutex);
    engine_.settings = loaded;
}

void TForm1::build_menu()
{
    QMenu* current = nullptr;
    QMenu* option = nullptr;
    QString current_title;
    rate_group_ = new QActionGroup(this);
    rate_group_->setExclusive(true);
    for (const MenuRow& row : kMenu) {
        const QString title = QString::fromLatin1(row.menu);
        if (title != current_title) {
            current_title = title;
            current = title == QLatin1String("Freque&ncy") ? option->addMenu(title) : menuBar()->addMenu(title);
            if (title == QLatin1String("&Option")) option = current;
        }
        QAction* a = current->addAction(QString::fromLatin1(row.item));
        a->setObjectName(QString::fromLatin1(row.item));
        if (row.shortcut != kNone) a->setShortcut(QKeySequence(row.shortcut));
        const Command command = row.command;
        if (command >= Command::Rate11025) {
            a->setCheckable(true);
            rate_group_->addAction(a);
            a->setChecked(command == Command::Rate44100);
        }
        connect(a, &QAction::triggered, this, [this, command] {
            switch (command) {
            case Command::Load: Open1Click(); break;
            case Command::Save: Save1Click(); break;
            case Command::LoadPlaylist: LoadPlaylistClick(); break;
            case Command::SavePlaylist: SavePlaylistClick(); break;
            case Command::Exit: close(); break;
            case Command::SoundTracker: SoundTrackerClick(); break;
            case Command::EditScore: EditYMScoreClick(); break;
            case Command::PlayList: PlayListClick(); break;
            case Command::About: AboutClick(); break;
            default:
                RateClick(static_cast<FrequencySetup>(static_cast<int>(command) - static_cast<int>(Command::Rate11025)));
            }
        });
    }
}

QAction* TForm1::action(const QString& text) const
{
    return menuBar()->findChild<QAction*>(text);
}

void TForm1::show_window(QWidget* w)
{
    if (!w) return;
    w->setEnabled(true);
    w->show();
    w->raise();
}

void TForm1::SoundTrackerClick()
{
    for (QWidget* w : {static_cast<QWidget*>(windows_.about), windows_.score_info, windows_.playlist})
        if (w) w->hide();
    show_window(windows_.tracker);
    std::lock_guard lock(engine_.mutex);
    engine_.chip.select_register(13);
    engine_.chip.write_register(8);
}

void TForm1::EditYMScoreClick() { show_window(windows_.score_info); }

void TForm1::PlayListClick() { show_window(windows_.playlist); }

void TForm1::AboutClick()
{
    if (windows_.about) windows_.about->show_about();
}

void TForm1::RateClick(FrequencySetup setup) { audio_->menu_setup(setup); }

void TForm1::stop_display_timer() { timer1_->stop(); }

void TForm1::start_display_timer()
{
    if (!closing_) timer1_->start();
}

void TForm1::check_frequency_item(FrequencySetup setup)
{
    rate_group_->actions()[static_cast<int>(setup)]->setChecked(true);
}

void TForm1::set_clock_skip_bound(int32_t bound) { TrackBar2->setMax(bound); }

int32_t TForm1::clock_skip_position() const { return TrackBar2->Position(); }

void TForm1::draw_clock_skip_label(int32_t position) { draw_tuning_label(VexaPanel9, "Clk. Skips : ", position); }

void TForm1::audio_message(const std::string& text)
{
    std::fprintf(stderr, "korvel: %s\n", text.c_str());
    dialogs_.inform(this, QString::fromLocal8Bit(text.c_str()), QStringLiteral("Sound"));
}

void TForm1::closeEvent(QCloseEvent* e)
{
    closing_ = true;
    audio_->stop();
    timer1_->stop();
    timer2_->stop();
    for (QWidget* w : {static_cast<QWidget*>(windows_.about), windows_.score_info, windows_.playlist, windows_.tracker})
        if (w) w->hide();
    e->accept();
}

}  // namespace korvel::ui
