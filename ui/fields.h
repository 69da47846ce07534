// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A label panel whose caption keeps its trailing blanks when centred, and a
// one-line field that reports every key release.

#include <QLineEdit>
#include <QString>
#include <functional>

#include "ui/panel.h"

class QWidget;

namespace korvel::ui {

// A black panel with a bright green caption centred as a whole, trailing
// blanks included: a caption such as "Add Score.           " so stands to
// the left, clear of the button beside it.
class CaptionPanel : public Panel {
    Q_OBJECT
public:
    explicit CaptionPanel(QWidget* parent = nullptr);

    // Runs on a left click released over the panel: a command's label acts
    // as the button beside it. Unset, a click does nothing.
    std::function<void()> OnClick;

    QString text() const { return text_; }
    // Redraws the panel when the text changes.
    void setText(const QString& text);
    // Where the caption's cell starts in layout pixels, for checks of the
    // drawing.
    QPoint text_origin() const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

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

}  // namespace korvel::ui
