// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small controls of the windows, drawn bright green on black:
// TrackBar (a slider without tick marks), SpeedButton (a flat button that
// can latch, alone or in a group) and ProgressBar (a level bar).

#include <QAbstractButton>
#include <QWidget>
#include <functional>

namespace korvel::ui {

// A slider. Every change of the position, by the user or by the program,
// runs OnChange; setting the position the slider already has does nothing.
class TrackBar : public QWidget {
    Q_OBJECT
public:
    TrackBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    std::function<void()> OnChange;

    int Position() const { return position_; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    // Clamps to the range; runs OnChange when the position changes.
    void setPosition(int position);
    // A position outside the new range moves to it (running OnChange).
    void setRange(int min, int max);
    void setMax(int max) { setRange(min_, max); }
    // A vertical slider normally has its maximum at the top; inverted, its
    // minimum is at the top and Up moves towards it.
    void setInverted(bool inverted);
    bool inverted() const { return inverted_; }
    // True while the user holds the thumb with the mouse: what the program
    // shows then should not move it.
    bool held() const { return held_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The position under a point in the slider's pixels.
    int position_at(QPointF at) const;
    int thumb_length() const;
    // Where the thumb of a position is drawn, in layout pixels from the start.
    int thumb_offset(int position) const;

    Qt::Orientation orientation_;
    int min_ = 0;
    int max_ = 10;
    int position_ = 0;
    bool inverted_ = false;
    bool held_ = false;
};

enum class Glyph {
    None, Tone, Noise, Envelope, Restart, Previous, Stop, Play, Pause, Next, Dot,
};

// A flat button. With group index 0 it is a push button; otherwise it
// latches: a press puts it down and releases the buttons of the same group
// index among its siblings, and with AllowAllUp a press on a down button
// lets it up. OnClick runs after the state has changed; setDown does not
// run it.
class SpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    SpeedButton(Glyph glyph, int group_index, bool allow_all_up, QWidget* parent = nullptr);

    std::function<void()> OnClick;

    bool Down() const { return isChecked(); }
    void setDown(bool down);
    void setCaption(const QString& text) { setText(text); }
    int groupIndex() const { return group_index_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void nextCheckState() override;

private:
    Glyph glyph_;
    int group_index_;
    bool allow_all_up_;
};

// A level bar in bright green, filled from the left, or from the bottom
// when vertical.
class ProgressBar : public QWidget {
    Q_OBJECT
public:
    ProgressBar(int min, int max, QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);

    int Position() const { return position_; }
    // Clamped to the range.
    void setPosition(int position);
    int Max() const { return max_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int min_;
    int max_;
    int position_ = 0;
    Qt::Orientation orientation_;
};

}  // namespace korvel::ui
