// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About window: a text on one panel. Created hidden and disabled;
// "&About" shows it, its close box or Esc disables and hides it again.

#include "ui/backdrop.h"

namespace korvel::ui {

class Panel;

class AboutWindow : public Backdrop {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    // Enables and shows the window.
    void show_about();
    Panel* text_panel() const { return text_panel_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void draw_text(Panel* p);

    Panel* text_panel_ = nullptr;
};

}  // namespace korvel::ui
