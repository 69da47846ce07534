// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every window of the program shares: the background picture behind
// its panels, a stand-in for a window still to come, and the place a window
// first appears.

#include <QSize>
#include <QString>
#include <QWidget>

namespace korvel::ui {

// A widget whose face is the program's background picture (look.h).
class Backdrop : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A window created hidden that its own part of the program fills later:
// a caption on the program's background.
class ShellWindow : public Backdrop {
    Q_OBJECT
public:
    ShellWindow(const QString& caption, QSize client, QWidget* parent = nullptr);
};

// Centres a top-level window on the screen it is on.
void centre_on_screen(QWidget* w);

}  // namespace korvel::ui
