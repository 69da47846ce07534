#pragma once
// TForm3, the score information window ("Edit....."): the loaded score's
// three names, a second seek bar with the loop and end markers below it, the
// loop and length buttons, the cut, and the position text. Its edits change
// the score in memory; the main menu's "&Save" writes them.
//
// Threading: window thread only. Every read or change of the score holds
// Engine::mutex for one step; the drawing works on what that step copied.

#include <QString>
#include <QWidget>
#include <cstdint>

#include "app/main_window.h"

namespace korvel {
class Engine;
class Player;
}

namespace korvel::ui {

class TVexaPanel;
class TrackBar;
class SpeedButton;
class CaptionPanel;
class NameEdit;

class TForm3 : public QWidget, public SecondaryDisplays {
    Q_OBJECT
public:
    // Created hidden; the main menu's "&Edit YM Score" shows it.
    TForm3(Engine& engine, Player& player, QWidget* parent = nullptr);

    // The buttons, by their layout names.
    void SpeedButton3Click();    // loop := position
    void SpeedButton12Click();   // loop - 1
    void SpeedButton13Click();   // loop + 1
    void SpeedButton11Click();   // cut before position
    void SpeedButton9Click();    // length - 1
    void SpeedButton2Click();    // length + 11
    void SpeedButton10Click();   // end := position
    // Redraws the loop time, the length text and the markers.
    void Update_display();

    // Where a frame is marked below a bar of `width` pixels whose maximum is
    // `maximum`.
    static int marker_x(int64_t frame, int width, int32_t maximum);

    // SecondaryDisplays
    void after_load() override;
    void position_text(const QString& text) override;
    void names_changed(const QString& song, const QString& author, const QString& converter,
                       bool in_playlist_window) override;
    void loop_or_length_changed() override;

    // Controls by their layout names, for tests.
    TVexaPanel* panel(const QString& name) const;
    TrackBar* trackbar() const { return TrackBar1; }
    SpeedButton* button(const QString& name) const;
    NameEdit* field(int index) const { return fields_[index]; }
    CaptionPanel* position_panel() const { return Panel6; }
    QString loop_text() const { return loop_text_; }
    QString length_text() const { return length_text_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void build();
    // Copies the score's loop, length and position and brings the seek bar
    // up to them.
    void take_score();
    void TrackBar1Change();
    void name_typed(int index);
    void VexaPanel1Paint();
    void VexaPanel2Paint();
    void draw_markers(bool clear);
    // Runs one of the player's edits, then redraws.
    template <typename Edit> void edit(Edit e);

    Engine& engine_;
    Player& player_;

    TVexaPanel* VexaPanel1 = nullptr;
    TVexaPanel* VexaPanel2 = nullptr;
    TVexaPanel* VexaPanel3 = nullptr;
    CaptionPanel* Panel6 = nullptr;
    TrackBar* TrackBar1 = nullptr;
    NameEdit* fields_[3] = {};

    // The score as take_score() last copied it.
    int32_t loop_frame_ = 0;
    int32_t frame_count_ = 0;
    int32_t position_ = 0;
    QString loop_text_ = QStringLiteral("00:00:00");
    QString length_text_ = QStringLiteral("00:00:00");
    bool syncing_ = false;
};

}  // namespace korvel::ui
