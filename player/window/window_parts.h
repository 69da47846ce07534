#pragma once
// Pieces the score information and playlist windows share: a label panel
// whose caption keeps its trailing blanks when centred, a name field that
// reports every key release, and their layout rows.

#include <QLineEdit>
#include <QString>
#include <functional>

#include "app/vexa_panel.h"

class QWidget;

namespace korvel::ui {

// A black panel with a bright green caption centred as a whole, trailing
// blanks included: a caption such as "Add Score.           " so stands to
// the left, clear of the button beside it.
class CaptionPanel : public TVexaPanel {
    Q_OBJECT
public:
    explicit CaptionPanel(QWidget* parent = nullptr);

    QString text() const { return text_; }
    // Redraws the panel when the text changes.
    void setText(const QString& text);
    // Where the caption's cell starts, for checks of the drawing.
    QPoint text_origin() const;

private:
    QString text_;
};

// A one-line field, bright green on black. OnKeyUp runs after every key
// release, with the text as it then stands.
class NameEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NameEdit(QWidget* parent = nullptr);

    std::function<void()> OnKeyUp;

protected:
    void keyReleaseEvent(QKeyEvent* e) override;
};

// One row of a window's layout: the control's name, the name of the control
// it lies in (empty: the window itself), its place and size.
struct Place {
    const char* name;
    const char* parent;
    int x, y, w, h;
};

// The control called `parent` among `window`'s children, or the window.
QWidget* parent_in(QWidget* window, const char* parent);
// Gives `w` its name and place from `row`.
void place(QWidget* w, const Place& row);

}  // namespace korvel::ui
