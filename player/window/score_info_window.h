// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The score information window ("Edit....."): the loaded score's three
// names, a second seek bar with the loop and end markers below it, the loop
// and length buttons, the cut, the position text, and the subtune playing
// (its number, name and length) with buttons to choose another. Its edits
// change the score in memory; the main menu's "&Save" writes them.
//
// Threading: window thread only. The window calls the player's commands and
// reads the display snapshot the main window hands it; it never touches the
// engine itself.

#include <QString>
#include <array>
#include <cstdint>

#include "player/player.h"
#include "session/live_session.h"
#include "ui/displays.h"
#include "ui/fields.h"
#include "ui/layout.h"
#include "ui/panel.h"
#include "ui/backdrop.h"

namespace korvel::ui {


class ScoreInfoWindow : public Backdrop, public Display {
    Q_OBJECT
public:
    // Created hidden; the main menu's "&Edit YM Score" shows it.
    explicit ScoreInfoWindow(LiveSession& session, QWidget* parent = nullptr);

    // The buttons.
    void on_loop_to_position();
    void on_loop_minus();
    void on_loop_plus();
    void on_cut_before_position();
    void on_length_minus();
    void on_length_plus_11();
    void on_end_to_position();
    void on_subtune_before();
    void on_subtune_after();
    // Redraws the loop time, the length text and the markers.
    void redraw_times();

    // Where a frame is marked below a bar of `width` pixels whose maximum is
    // `maximum`.
    static int marker_x(int64_t frame, int width, int32_t maximum);
    // The subtune field: "02 of 04", the name when the file gives one, the length.
    static QString subtune_text(int32_t index, int32_t count, const QString& name, const QString& length);

    // Display
    void refresh(const DisplaySnapshot& snapshot, bool tick) override;

    // Controls by their layout names, for tests.
    Panel* panel(const QString& name) const { return findChild<Panel*>(name); }
    SpeedButton* button(const QString& name) const { return findChild<SpeedButton*>(name); }
    TrackBar* seek_bar() const { return seek_bar_; }
    NameEdit* name_field(int index) const { return name_fields_[index]; }
    CaptionPanel* position_label() const { return position_label_; }
    QString loop_text() const { return loop_text_; }
    QString length_text() const { return length_text_; }
    QString subtune_text() const { return subtune_text_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Keeps the score's loop, length and position and brings the seek bar
    // up to them.
    void take_times(const Player::ScoreTimes& times);
    // The position label, made again only when what it shows changed.
    void show_position(const Player::ScoreTimes& times);
    // The loop time, the length text and the markers from what take_times kept.
    void draw_times();
    void on_seek_bar_moved(int position);
    void on_name_typed(int index, const QString& text);
    void draw_seek_box();
    void draw_length();
    void draw_markers(bool clear);
    void choose_subtune(int32_t subsong);
    // Keeps the subtune the snapshot shows and redraws its field when it changed.
    void take_subtune(const DisplaySnapshot& s);
    void draw_subtune();

    Player& player_;
    Panel* seek_box_ = nullptr;     // the seek bar and the markers below it
    Panel* length_box_ = nullptr;
    Panel* loop_box_ = nullptr;
    CaptionPanel* position_label_ = nullptr;
    TrackBar* seek_bar_ = nullptr;
    NameEdit* name_fields_[3] = {};
    Panel* subtune_box_ = nullptr;

    // The score as take_times() last kept it.
    int32_t loop_frame_ = 0;
    int32_t frame_count_ = 0;
    uint32_t record_rate_ = kDefaultRecordRate;
    int32_t position_ = 0;
    uint32_t shown_load_ = 0;
    QString loop_text_ = QStringLiteral("00:00:00");
    QString length_text_ = QStringLiteral("00:00:00");
    bool syncing_ = false;
    bool times_taken_ = false;   // loop_text_ and length_text_ made
    bool behind_ = false;        // ticks went by while it could not be seen
    // What the position label shows: position, length, remaining, rate.
    bool position_shown_ = false;
    std::array<int64_t, 4> shown_position_{};
    // The subtune as the field shows it.
    struct ShownSubtune {
        uint32_t load = ~0u;
        int32_t index = 0, count = 1, length = 0;
        uint32_t rate = kDefaultRecordRate;
        bool operator==(const ShownSubtune&) const = default;
    };
    ShownSubtune subtune_;
    QString subtune_name_;
    QString subtune_text_;
};

}  // namespace korvel::ui
