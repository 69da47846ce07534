#pragma once
// TForm1, the main window: the menu, the front panel with a control for every
// register field, the machine selector, the clock-skip and buffer sliders,
// the display switch, the player's transport block and the live displays.
//
// The window is split by panel over several files:
//   main_window.cpp      creation, menu, other windows, end of the program
//   front_panel.cpp      register sliders, mixer and envelope buttons
//   side_panel.cpp       machine, tuning sliders, switches, transport, times
//   display_refresh.cpp  the Timer1 tick (oscilloscope, read-back) and fade
//
// Threading: everything here runs on the window thread. Every access to the
// engine (chip registers, settings, player fields) holds Engine::mutex for
// as short a time as one select/write pair or one snapshot.

#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "audio/audio_output.h"
#include "chip/chip.h"
#include "engine/engine.h"
#include "player/player.h"
#include "playlist/playlist_commands.h"

class QAction;
class QActionGroup;
class QTimer;
class QWidget;

namespace korvel::ui {

class TVexaPanel;
class TrackBar;
class SpeedButton;
class ProgressBar;
class TForm2;

// What the display refresh and the player's notifications ask of the
// score information, playlist and tracker windows. Every call comes on the
// window thread, with the engine mutex NOT held.
class SecondaryDisplays {
public:
    virtual ~SecondaryDisplays() = default;
    // After a load or a playlist advance: the playlist's scroll bar and list,
    // its play-mode label, and the score information window's markers.
    virtual void after_load() {}
    // Every tick: the position text, also shown by the score information window.
    virtual void position_text(const QString& /*text*/) {}
    // Every tick while the tracker window is visible: its views and meters.
    virtual void refresh_tracker() {}
    // The display faded out: the tracker window's level bars go to 0.
    virtual void display_faded_out() {}
    // A newly loaded score's names, for the name fields; the playlist
    // window shows them when `in_playlist_window`, and " " otherwise.
    virtual void names_changed(const QString& /*song*/, const QString& /*author*/,
                               const QString& /*converter*/, bool /*in_playlist_window*/) {}
    // The loop frame or the length changed (loop time, length, markers).
    virtual void loop_or_length_changed() {}
};

// Passes every call on to several windows, in the order they were added.
class DisplayList : public SecondaryDisplays {
public:
    void add(SecondaryDisplays* d) { list_.push_back(d); }
    void after_load() override { for (SecondaryDisplays* d : list_) d->after_load(); }
    void position_text(const QString& text) override { for (SecondaryDisplays* d : list_) d->position_text(text); }
    void refresh_tracker() override { for (SecondaryDisplays* d : list_) d->refresh_tracker(); }
    void display_faded_out() override { for (SecondaryDisplays* d : list_) d->display_faded_out(); }
    void names_changed(const QString& song, const QString& author, const QString& converter,
                       bool in_playlist_window) override
    {
        for (SecondaryDisplays* d : list_) d->names_changed(song, author, converter, in_playlist_window);
    }
    void loop_or_length_changed() override { for (SecondaryDisplays* d : list_) d->loop_or_length_changed(); }

private:
    std::vector<SecondaryDisplays*> list_;
};

// The playlist window's Load and Save Playlist, which the main menu's items
// of the same names run.
class PlaylistMenu {
public:
    virtual ~PlaylistMenu() = default;
    virtual void load_playlist() = 0;
    virtual void save_playlist() = 0;
};

// The windows created after the main one, and what the main window asks of
// them. Filled in by main(); tests leave out what they do not need.
struct OtherWindows {
    TForm2* about = nullptr;
    QWidget* score_info = nullptr;   // TForm3
    QWidget* playlist = nullptr;     // TForm4
    QWidget* tracker = nullptr;      // TForm5
    SecondaryDisplays* displays = nullptr;
    PlaylistMenu* playlist_menu = nullptr;   // without it the menu runs its own commands
};

// What start-up needs from outside the window.
struct StartOptions {
    std::string settings_path;   // the settings file; empty: none is read or written
};

// The main window is also the window side of the audio output, the player
// and the playlist commands of the main menu.
class TForm1 : public QMainWindow,
               public AudioWindowSide,
               public PlayerView,
               public PlaylistView {
    Q_OBJECT
public:
    // Runs the creation steps: settings, sliders, chip, player, audio on
    // `device`, and the rate setup the settings name.
    TForm1(Engine& engine, WaveDevice& device, StartOptions options, Dialogs& dialogs,
           QWidget* parent = nullptr);
    // Stops the sound and writes the settings file.
    ~TForm1() override;

    void set_other_windows(const OtherWindows& windows) { windows_ = windows; }
    // Loads the file named on the command line and plays it; a file that
    // cannot be loaded is reported and the program goes on.
    void start_with_file(const std::string& path);

    Player& player() { return *player_; }
    AudioOutput& audio() { return *audio_; }

    // Menu commands.
    void Open1Click();
    void Save1Click();
    void SoundTrackerClick();
    void EditYMScoreClick();
    void PlayListClick();
    void AboutClick();
    void RateClick(FrequencySetup setup);
    void LoadPlaylistClick();
    void SavePlaylistClick();

    // AudioWindowSide
    void stop_display_timer() override;
    void start_display_timer() override;
    void check_frequency_item(FrequencySetup setup) override;
    void set_clock_skip_bound(int32_t bound) override;
    int32_t clock_skip_position() const override;
    void draw_clock_skip_label(int32_t position) override;
    void audio_message(const std::string& text) override;

    // PlayerView and PlaylistView (engine mutex held where they say so)
    void seek_bar_enabled(bool enabled) override;
    void names_changed(const PlayerState& player, bool in_playlist_window) override;
    void loop_or_length_changed() override;
    void format_caption_changed(const std::string& caption) override;
    void message(std::string_view caption, std::string_view text) override;
    bool ask(std::string_view caption, std::string_view text) override;
    std::optional<std::string> choose_score_to_open(const std::string& initial_dir) override;
    std::optional<std::string> choose_score_to_save(const std::string& proposed_name,
                                                    const std::string& initial_dir) override;
    std::vector<std::string> choose_scores() override;
    std::optional<std::string> choose_playlist_to_load(const std::string& initial_dir) override;
    std::optional<std::string> choose_playlist_to_save(const std::string& initial_dir) override;

    // One tick of the display refresh (Timer1) and of the fade (Timer2).
    void Timer1Timer();
    void Timer2Timer();

    // Controls, by their layout names, for the program's own plumbing and tests.
    TVexaPanel* panel(const QString& name) const;
    TrackBar* trackbar(const QString& name) const;
    SpeedButton* button(const QString& name) const;
    ProgressBar* level_bar(int index) const { return level_bars_[index]; }
    QAction* action(const QString& text) const;
    QTimer* timer1() const { return timer1_; }
    QTimer* timer2() const { return timer2_; }
    bool display_off() const { return display_off_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // main_window.cpp
    void build_menu();
    void read_settings();
    void show_window(QWidget* w);

    // front_panel.cpp
    void build_front_panel(QWidget* client);
    void register_slider_changed(int index);
    void mixer_button_clicked(int index);
    void SpeedButton10Click();
    void draw_register_labels(TVexaPanel* p);
    // The chip write of a manual control: runs `write` with the engine
    // mutex held, unless a score plays.
    template <typename F> void write_chip(F write);

    // side_panel.cpp
    void build_side_panel(QWidget* client);
    void machine_clicked(int machine);
    void Machine_paint();
    void TrackBar2Change();
    void TrackBar3Change();
    void draw_tuning_label(TVexaPanel* p, const char* prefix, int value);
    void SpeedButton19Click();
    void SpeedButton12Click();
    void draw_time_panel();
    void transport_clicked(int index);
    void TrackBar1Change();
    // Brings the seek bar, the times and the captions up to the player.
    void sync_player();
    void apply_player_snapshot(bool tick);

    // display_refresh.cpp
    void take_snapshot();
    void take_player_snapshot(bool tick);   // engine mutex held
    void draw_oscilloscope();
    void read_back();
    void draw_zeros();

    Engine& engine_;
    StartOptions options_;
    Dialogs& dialogs_;
    OtherWindows windows_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<AudioOutput> audio_;
    std::unique_ptr<PlaylistCommands> playlist_commands_;

    QTimer* timer1_ = nullptr;
    QTimer* timer2_ = nullptr;
    QActionGroup* rate_group_ = nullptr;

    // Controls in the order of their layout tables.
    std::array<TVexaPanel*, 5> channel_panels_{};
    std::array<TrackBar*, 9> register_sliders_{};
    std::array<SpeedButton*, 9> mixer_buttons_{};
    std::array<ProgressBar*, 4> level_bars_{};
    std::array<SpeedButton*, 3> machine_buttons_{};
    std::array<SpeedButton*, 5> transport_buttons_{};
    TVexaPanel* Panel24 = nullptr;
    TVexaPanel* VexaPanel1 = nullptr;
    TVexaPanel* VexaPanel7 = nullptr;
    TVexaPanel* VexaPanel8 = nullptr;
    TVexaPanel* VexaPanel9 = nullptr;
    TVexaPanel* VexaPanel10 = nullptr;
    TVexaPanel* VexaPanel11 = nullptr;
    TVexaPanel* Panel29 = nullptr;
    TVexaPanel* Panel33 = nullptr;
    TrackBar* TrackBar1 = nullptr;
    TrackBar* TrackBar2 = nullptr;
    TrackBar* TrackBar3 = nullptr;
    SpeedButton* SpeedButton10 = nullptr;
    SpeedButton* SpeedButton12 = nullptr;
    SpeedButton* SpeedButton19 = nullptr;

    // What the player's notifications leave for the window thread (engine mutex).
    struct PendingView {
        bool seek_enabled_changed = false;
        bool seek_enabled = true;
        bool caption_changed = false;
        std::string format_caption;
        bool names_changed = false;
        bool names_in_playlist = false;
        std::string names[3];
        bool loop_or_length_changed = false;
    } pending_;

    // The player as the last snapshot saw it.
    struct PlayerSnapshot {
        uint8_t tracker_mode = 0;
        bool refresh_after_load = false;
        std::string title_line;
        int32_t machine = 0;
        int32_t position = 0;
        int32_t frame_count = 0;
        std::string time_text = "00:00:00";
        std::string length_text = "00:00:00";
        PendingView view;
    } seen_;
    bool syncing_seek_bar_ = false;
    QString time_text_ = QStringLiteral("00:00:00");
    QString length_text_ = QStringLiteral("00:00:00");

    // Display refresh state.
    int32_t register_display_[15] = {};
    int16_t frame_[kMaxSamplesPerFrame] = {};
    int frame_samples_ = 0;
    bool display_switch_off_ = false;
    bool display_off_ = false;
    int grid_colour_ = 85;
    int trace_colour_ = 238;
    int fade_steps_ = 6;
    bool closing_ = false;
};

}  // namespace korvel::ui
