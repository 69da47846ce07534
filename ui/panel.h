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

namespace korvel::ui {

enum class Bevel { None, Lowered, Raised };

class Panel : public QWidget {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);

    // The owner's drawing routine, run after the panel's own painting.
    std::function<void(Panel*)> OnPaint;

    // The drawing surface (valid after the first repaint).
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

    // Copies the Canvas to the screen after drawing on it outside OnPaint.
    void present();

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void repaint_canvas();
    void draw_bevel(QPainter& p, QRect& r, Bevel b) const;

    QImage canvas_;
    bool dirty_ = true;
    bool painting_ = false;
    QColor color_;
    QColor font_color_;
    QString caption_;
    Bevel outer_ = Bevel::None;
    Bevel inner_ = Bevel::Lowered;
    int bevel_width_ = 1;
};

// A painter on a panel's Canvas, set up with the panel's font, its font
// colour as pen and its colour as background; shows the result when it ends.
class CanvasPainter : public QPainter {
public:
    explicit CanvasPainter(Panel* panel);
    ~CanvasPainter();
    CanvasPainter(const CanvasPainter&) = delete;
    CanvasPainter& operator=(const CanvasPainter&) = delete;

private:
    Panel* panel_;
};

}  // namespace korvel::ui
