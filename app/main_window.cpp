// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: creation and its groups, the main menu, the other
// windows, the display tick and the end of the run.
#include "app/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPalette>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>

#include "app/about_window.h"
#include "app/front_panel.h"
#include "app/machine_panel.h"
#include "app/oscilloscope.h"
#include "app/transport_block.h"
#include "engine/manual_controls.h"
#include "engine/settings_file.h"
#include "ui/backdrop.h"
#include "ui/controls.h"
#include "ui/look.h"
#include "ui/panel.h"

namespace korvel::ui {

namespace {

// The area inside the window frame and below the menu bar: what a window of
// 524 x 288 outer pixels with a single border, a caption and a menu holds.
constexpr int kClientWidth = 518;
constexpr int kClientHeight = 244;

const char kCaption[] = "YM-2149 Korvel....";
// The caption while a score is loaded: the prefix, then the score's names.
const char kCaptionPrefix[] = "YM-2149 Korvel....   ";

// The order carries meaning: build_menu tells plain, check and rate items apart by comparing
// values, so a new plain command belongs before ClassicOutput and a new check item before
// Rate11025.
enum class Command {
    Load, Save, ExportSound, LoadPlaylist, SavePlaylist, Exit, SoundTracker, EditScore, PlayList, About,
    ClassicOutput, ExactChipTiming, PlayYmEffects,   // check items: the chip's options
    // These stay last and in the order of FrequencySetup, because a setup is computed as the
    // distance from Rate11025. The rate rows of kMenu keep the same order, since show_setup uses
    // the setup as an index into the rate group.
    Rate11025, Rate22050, Rate44100, Rate44100Ox2, Rate44100Ox4, Rate44100Ox8,
};

// Rows of one menu must stand together: build_menu opens a new menu whenever the title differs
// from the row before, so a title taken up again later would give a second menu of that name.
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
    {"&File", "Export Sound...", kNone, Command::ExportSound},
    {"&File", "Load Playlist", kNone, Command::LoadPlaylist},
    {"&File", "Save Playlist", kNone, Command::SavePlaylist},
    {"&File", "Exit", Qt::CTRL | Qt::Key_Q, Command::Exit},
    {"&Option", "Sound Tracker", kNone, Command::SoundTracker},
    {"&Option", "&Edit YM Score", Qt::ALT | Qt::Key_E, Command::EditScore},
    {"&Option", "PlayList", Qt::CTRL | Qt::Key_P, Command::PlayList},
    {"&Option", "Classic Output", kNone, Command::ClassicOutput},
    {"&Option", "Exact Chip Timing", kNone, Command::ExactChipTiming},
    {"&Option", "Play YM Effects", kNone, Command::PlayYmEffects},
    {"Freque&ncy", "11025", Qt::Key_F5, Command::Rate11025},
    {"Freque&ncy", "22050 Hz", Qt::Key_F6, Command::Rate22050},
    {"Freque&ncy", "44100 Hz", Qt::Key_F7, Command::Rate44100},
    {"Freque&ncy", "44100 Hz Ox2", Qt::Key_F8, Command::Rate44100Ox2},
    {"Freque&ncy", "44100 Hz Ox4", Qt::Key_F9, Command::Rate44100Ox4},
    {"Freque&ncy", "44100 Hz Ox8", Qt::Key_F10, Command::Rate44100Ox8},
    {"&Help", "&About", Qt::ALT | Qt::Key_A, Command::About},
};

}  // namespace

// The session must outlive the window, which keeps references to its engine, player and audio
// output and still uses them in the destructor.
MainWindow::MainWindow(LiveSession& session, StartOptions options, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      session_(session), engine_(session.engine()), player_(session.player()), audio_(session.audio()),
      playlist_commands_(session.playlist()), options_(std::move(options)), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setFont(panel_font());

    display_timer_ = new QTimer(this);
    // A tick stops the timer and starts it again when done, so the 20 ms count from the end of one
    // tick to the next, and slow ticks do not pile up.
    display_timer_->setInterval(20);
    connect(display_timer_, &QTimer::timeout, this, &MainWindow::on_display_tick);

    places_ = std::make_unique<WindowPlaces>(engine_, *this);
    build_menu();
    auto* client = new Backdrop(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);
    // Set before the first group is built, because a group asks for client() in its constructor to
    // place its controls on it.
    client_ = client;
    // The groups, in the order they are built (the keyboard focus passes
    // the sliders in that order) and refreshed.
    auto machine_panel = std::make_unique<MachinePanel>(*this);
    // The typed pointer is only a view of the object that groups_ owns; it stays good as long as
    // the group is left in that vector.
    machine_panel_ = machine_panel.get();
    groups_.push_back(std::move(machine_panel));
    auto transport = std::make_unique<TransportBlock>(*this);
    transport_ = transport.get();
    groups_.push_back(std::move(transport));
    auto oscilloscope = std::make_unique<Oscilloscope>(*this);
    oscilloscope_ = oscilloscope.get();
    groups_.push_back(std::move(oscilloscope));
    auto front_panel = std::make_unique<FrontPanel>(*this);
    front_panel_ = front_panel.get();
    groups_.push_back(std::move(front_panel));
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());

    // The sliders show what the engine started with.
    engine_.take_display_snapshot(snapshot_, false);
    machine_panel_->show_start(snapshot_.clock_skip, snapshot_.buffer_count);

    // The sound starts only after the menu and the panels exist: a notice measures the menu bar to
    // resize the window, and a setup marks a rate item and moves the clock-skip slider.
    const SoundStart start = session_.start_sound();
    show_sound_notice(start.notice);
    // Settings that match no setup leave the sound off until a rate is chosen.
    if (start.setup) show_setup(*start.setup);

    setAcceptDrops(true);
    // Centred only now, since a notice from the sound start may have made the window taller.
    centre_on_screen(this);
    display_timer_->start();
}

// The window can be destroyed without a closeEvent, so both timers are stopped here again;
// stopping a stopped timer does nothing.
MainWindow::~MainWindow()
{
    display_timer_->stop();
    oscilloscope_->stop_fade();
    // The device closes here, while a word about a device left behind can
    // still be said; no message box any more: the program is ending.
    if (const std::string notice = audio_.shut_down(); !notice.empty())
        std::fprintf(stderr, "korvel: %s\n", notice.c_str());
    if (options_.settings_path.empty()) return;
    if (const std::optional<Refusal> refused = save_settings_file(options_.settings_path, engine_.settings_copy()))
        std::fprintf(stderr, "korvel: the settings were not saved: %s\n", refused->message().c_str());
}

// Makes one pass over kMenu, opening menus as the titles change and wiring each item to its
// command. The check marks are read from the engine here, so the engine must already hold its
// settings.
void MainWindow::build_menu()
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
            // The submenu hangs on `option`, which is null until an "&Option" row has been met;
            // those rows must therefore come before the "Freque&ncy" rows.
            current = title == QLatin1String("Freque&ncy") ? option->addMenu(title) : menuBar()->addMenu(title);
            if (title == QLatin1String("&Option")) option = current;
        }
        QAction* a = current->addAction(QString::fromLatin1(row.item));
        a->setObjectName(QString::fromLatin1(row.item));
        if (row.shortcut != kNone) a->setShortcut(QKeySequence(row.shortcut));
        const Command command = row.command;
        // Tested from the top of the enum down: a rate is also >= ClassicOutput and would
        // otherwise be taken for a check item.
        if (command >= Command::Rate11025) {
            a->setCheckable(true);
            rate_group_->addAction(a);
            // A first mark only; show_setup moves it once the sound output reports a setup, and
            // without one it stays on 44100 Hz.
            a->setChecked(command == Command::Rate44100);
        } else if (command >= Command::ClassicOutput) {
            // Checked as the engine started, from the settings file.
            a->setCheckable(true);
            a->setChecked(command == Command::ClassicOutput     ? engine_.classic_output()
                          : command == Command::ExactChipTiming ? engine_.exact_chip_timing()
                                                                : engine_.play_ym_effects());
        }
        // triggered comes from the user's choice and not from setChecked, so show_setup can move
        // the rate mark without running choose_rate again.
        connect(a, &QAction::triggered, this, [this, command, a] {
            switch (command) {
            case Command::Load: load_score(); break;
            case Command::Save: save_score(); break;
            case Command::ExportSound: export_sound(); break;
            case Command::LoadPlaylist: load_playlist(); break;
            case Command::SavePlaylist: save_playlist(); break;
            case Command::Exit: close(); break;
            case Command::SoundTracker: show_tracker(); break;
            case Command::EditScore: show_score_info(); break;
            case Command::PlayList: show_playlist(); break;
            case Command::About: show_about(); break;
            // Qt has flipped the check mark before triggered is sent, so isChecked() is already
            // the new state.
            case Command::ClassicOutput: engine_.set_classic_output(a->isChecked()); break;
            case Command::ExactChipTiming: engine_.set_exact_chip_timing(a->isChecked()); break;
            case Command::PlayYmEffects: engine_.set_play_ym_effects(a->isChecked()); break;
            default:
                // Rate44100Ox2 is 16 and Rate11025 is 13, which gives setup 3. Any command without
                // a case of its own also ends up here, so a new one needs its case above.
                choose_rate(static_cast<FrequencySetup>(static_cast<int>(command) - static_cast<int>(Command::Rate11025)));
            }
        });
    }
}

// The text is the item's table text with its ampersand, such as "&Load", as build_menu made it the
// object name; the result is null when nothing matches.
QAction* MainWindow::action(const QString& text) const { return menuBar()->findChild<QAction*>(text); }

// This and the next two lookups match both name and control type, and return null when either
// differs.
Panel* MainWindow::panel(const QString& name) const { return findChild<Panel*>(name); }

TrackBar* MainWindow::trackbar(const QString& name) const { return findChild<TrackBar*>(name); }

SpeedButton* MainWindow::button(const QString& name) const { return findChild<SpeedButton*>(name); }

void MainWindow::show_window(QWidget* w)
{
    if (!w) return;
    w->setEnabled(true);
    w->show();
    w->raise();
}

void MainWindow::show_tracker()
{
    // The cast gives the list one element type, as AboutWindow* and QWidget* could not be deduced
    // together.
    for (QWidget* w : {static_cast<QWidget*>(windows_.about), windows_.score_info, windows_.playlist})
        if (w) w->hide();
    show_window(windows_.tracker);
    // Written even when no tracker window was given, since show_window simply returns on null.
    write_register_now(engine_, 13, 8);
}

// The pointers are borrowed, not owned. Until this call they are all null, which is why each use
// of windows_ checks first.
void MainWindow::set_other_windows(const OtherWindows& windows)
{
    windows_ = windows;
    places_->set_windows(windows_.score_info, windows_.playlist);
}

void MainWindow::show_placed(QWidget* w)
{
    if (!w) return;
    w->setEnabled(true);
    places_->show(w);
    w->raise();
}

void MainWindow::show_score_info() { show_placed(windows_.score_info); }

void MainWindow::show_playlist() { show_placed(windows_.playlist); }

void MainWindow::show_about()
{
    if (windows_.about) windows_.about->show_about();
}

// No display tick runs while the output is being changed. If the window was closed in the
// meantime, closing_ keeps the timer that closeEvent stopped from starting again.
void MainWindow::choose_rate(FrequencySetup setup)
{
    display_timer_->stop();
    show_setup(audio_.apply(setup, machine_panel_->clock_skip()));
    if (!closing_) display_timer_->start();
}

void MainWindow::show_setup(const SetupResult& result)
{
    // The mark follows the setup in the result, not the item clicked; the exclusive group clears
    // the previous mark.
    rate_group_->actions()[static_cast<int>(result.setup)]->setChecked(true);
    machine_panel_->show_clock_skip(result.clock_skip_bound, result.clock_skip);
    show_sound_notice(result.notice);
}

void MainWindow::show_sound_notice(const std::string& text)
{
    if (text.empty()) return;
    std::fprintf(stderr, "korvel: %s\n", text.c_str());
    // A line below the panels; the window grows by it the first time.
    const bool first = findChild<QStatusBar*>() == nullptr;
    // statusBar() creates the bar when there is none, so `first` has to be worked out before this
    // call.
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    if (first) {
        // In the panels' colours and letters.
        QPalette colours = bar->palette();
        colours.setColor(QPalette::Window, kBlack);
        colours.setColor(QPalette::WindowText, kBrightGreen);
        bar->setPalette(colours);
        bar->setAutoFillBackground(true);
        bar->setFont(panel_font());
    }
    const QString line = QStringLiteral("Sound: ") + QString::fromLocal8Bit(text.c_str());
    bar->showMessage(line);
    bar->setToolTip(line);
    // Only the first notice changes the height; later ones reuse the bar and replace its text.
    if (first) setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height() + bar->sizeHint().height());
}

QString MainWindow::status_line() const
{
    // Looked up with findChild because statusBar() would create an empty bar just by being asked.
    const QStatusBar* bar = findChild<QStatusBar*>();
    return bar ? bar->currentMessage() : QString();
}

// ---- The display tick ----------------------------------------------------------

void MainWindow::on_display_tick()
{
    // Stopped for the length of the tick, so that an event loop run by a prompt below cannot start
    // a second tick inside this one.
    display_timer_->stop();
    // What the player's loader thread or the sound step had to say, told
    // here on the window thread.
    session_.deliver_messages();
    audio_.take_display_snapshot(snapshot_, true);
    apply_snapshot(true);
    if (!closing_) display_timer_->start();
}

// Passes tick as false, so the controls follow a command at once while the oscilloscope, which
// draws on ticks only, keeps its pace.
void MainWindow::sync_player()
{
    audio_.take_display_snapshot(snapshot_, false);
    apply_snapshot(false);
}

void MainWindow::apply_snapshot(bool tick)
{
    if (snapshot_.show_load)
        setWindowTitle(QString::fromLatin1(kCaptionPrefix) + QString::fromLatin1(snapshot_.title_line.c_str()));
    for (auto& g : groups_) g->refresh(snapshot_, tick);
    if (windows_.displays) windows_.displays->refresh(snapshot_, tick);
}

// Called by the oscilloscope on the last step of the fade out: six steps of 20 ms from fully on,
// so about 120 ms after the switch.
void MainWindow::displays_faded_out()
{
    if (windows_.displays) windows_.displays->display_faded_out();
    for (auto& g : groups_) g->display_faded_out();
}

// Comes up to six times for one fade in, once per step, so a group's display_coming_back must bear
// being repeated.
void MainWindow::displays_coming_back()
{
    for (auto& g : groups_) g->display_coming_back();
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // The tracker asks about unsaved work first (also when it is hidden);
    // Cancel there keeps the program running.
    if (windows_.tracker && !windows_.tracker->close()) {
        // Refused before anything is stopped or hidden, so the sound and the ticks simply go on.
        e->ignore();
        return;
    }
    // Set before the timer is stopped: a tick or a rate change still under way checks it before
    // restarting the timer.
    closing_ = true;
    audio_.stop();
    display_timer_->stop();
    oscilloscope_->stop_fade();
    for (QWidget* w : {static_cast<QWidget*>(windows_.about), windows_.score_info, windows_.playlist, windows_.tracker})
        if (w) w->hide();
    e->accept();
}

}  // namespace korvel::ui
