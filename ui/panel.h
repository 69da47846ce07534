// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Panel: a plain panel (background colour, bevels, caption) that lets
// its owner draw on it after the panel has painted itself.
//
// The panel keeps its picture in a backing image, its Canvas. A repaint
// (first show, a resize, Invalidate, a change of font, caption or colour)
// paints the plain panel into the image and then runs OnPaint. Drawing done
// on the Canvas at other times (from timers and handlers) goes into the same
// image and reaches the screen at once; it lasts until the next repaint.

#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>
#include <functional>
#include <span>
#include <vector>

namespace korvel::ui {

enum class Bevel { None, Lowered, Raised };

class Panel : public QWidget {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);

    // The owner's drawing routine, run after the panel's own painting.
    std::function<void(Panel*)> OnPaint;

    // The drawing surface (valid after the first repaint), in the screen's
    // pixels; a CanvasPainter draws on it in layout pixels.
    QImage& Canvas();

    void setColor(const QColor& c);
    QColor color() const { return color_; }
    // The colour texts are drawn in unless an owner picks another.
    void setFontColor(const QColor& c);
    QColor fontColor() const { return font_color_; }
    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    void setBevelOuter(Bevel b);
    void setBevelInner(Bevel b);
    void setBevelWidth(int w);

    // Paints the panel and runs OnPaint again now.
    void Invalidate();

    // Copies what changed on the Canvas to the screen after drawing on it
    // outside OnPaint; `area` (in the Canvas's pixels), where given, holds
    // all that was drawn.
    void present(const QRect& area = QRect());

    // Counts the repaints of the Canvas; each wipes what timers and
    // handlers drew on it.
    uint32_t canvas_generation() const { return generation_; }
    // Counts the paint events: what reached the screen.
    uint32_t paint_count() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // The Canvas's size in the screen's pixels; its pixel ratio is the
    // screen's scale.
    QSize canvas_pixels() const;
    bool canvas_fits() const;
    void repaint_canvas();
    void draw_bevel(QPainter& p, QRect& r, Bevel b) const;

    QImage canvas_;
    QImage shown_;   // the Canvas as last sent to the screen
    uint32_t generation_ = 0;
    uint32_t paints_ = 0;
    bool dirty_ = true;
    bool painting_ = false;
    QColor color_;
    QColor font_color_;
    QString caption_;
    Bevel outer_ = Bevel::None;
    Bevel inner_ = Bevel::Lowered;
    int bevel_width_ = 1;
};

// True while `w` can be seen: shown, its window not minimised and exposed on
// the screen (a window the window system reports as covered whole is not).
bool on_screen(const QWidget* w);

// What a display tick last drew on a panel, so that it draws again only
// when that changes or the panel has repainted itself since.
class DrawnValues {
public:
    // True, and `values` remembered, when they or the panel's canvas differ
    // from the last time.
    bool changed(const Panel* panel, std::span<const int> values);

private:
    bool drawn_ = false;
    uint32_t generation_ = 0;
    std::vector<int> values_;
};

// A painter on a panel's Canvas, set up with the panel's font, its font
// colour as pen and its colour as background, drawing in layout pixels at
// the panel's zoom (ui/zoom.h); shows the result when it ends (`area`, where
// given, holds all that is drawn).
class CanvasPainter : public QPainter {
public:
    explicit CanvasPainter(Panel* panel, const QRect& area = QRect());
    ~CanvasPainter();
    CanvasPainter(const CanvasPainter&) = delete;
    CanvasPainter& operator=(const CanvasPainter&) = delete;

private:
    Panel* panel_;
    QRect area_;
};

}  // namespace korvel::ui
