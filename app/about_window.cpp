// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/about_window.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "ui/layout.h"
#include "ui/look.h"
#include "ui/panel.h"

namespace korvel::ui {

namespace {

// Shows a fixed-size window with one panel, onto which a constant table of text lines is painted.
// The constructor builds the panel from this one-row layout and hooks draw_text to its painting.
// It leaves the window disabled, so show_about has to enable it before it can take input. Esc goes
// through close(), so it ends in closeEvent just as the close box does.
const ControlRow kLayout[] = {
    {ControlKind::Panel, "VexaPanel1", "", {20, 16, 385, 241}},
};

struct AboutLine {
    int x, y, pixels;
    const char* text;
};

// One row per line of the About text: place, size, words.
const AboutLine kAboutText[] = {
    {130, 8, 21, "YM-2149 Korvel"},
    {119, 34, 10, "by the Korvel developers, December 2026"},
    {60, 50, 10, "A YM2149 sound chip emulator for making chip music."},
    {10, 76, 10, "The player plays YM files of formats 2, 3, 3b, 4, 5 and 6,"},
    {10, 90, 10, "packed or not, at their own tempo, with their digidrums, SID"},
    {10, 106, 10, "voices, Sinus-SID and sync-buzzer sounds (Option menu: Play"},
    {10, 122, 10, "YM Effects), and the sampled songs MIX1, YMT1 and YMT2. Only"},
    {10, 138, 10, "the drums of YM2 files are left out: those files lack them."},
    {10, 154, 10, "If you own an Atari ST, please compare the sound with the"},
    {10, 170, 10, "real machine and tell us your opinion: it helps to make"},
    {10, 186, 10, "the emulation better."},
    {10, 218, 10, "More about the program in the README file that comes with it."},
};

}  // namespace

AboutWindow::AboutWindow(QWidget* parent) : Backdrop(parent, Qt::Tool | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("About..."));
    setFixedSize(427, 277);
    const Controls controls = build_controls(this, kLayout);
    // Index 0 is the position of the row in kLayout; a row put before it would shift the index.
    text_panel_ = controls.get<Panel>(0);
    text_panel_->OnPaint = [this](Panel* p) { draw_text(p); };
    centre_on_screen(this);
    setEnabled(false);
}

void AboutWindow::show_about()
{
    // A disabled widget gets no key or mouse input in Qt, so without this Esc would do nothing.
    setEnabled(true);
    show();
    raise();
    activateWindow();
}

void AboutWindow::draw_text(Panel* p)
{
    CanvasPainter c(p);
    for (const AboutLine& line : kAboutText) {
        // Set anew for each line because the sizes differ: 21 for the title, 10 for the rest.
        c.setFont(panel_font(line.pixels));
        text_out(c, line.x, line.y, QString::fromUtf8(line.text));
    }
}

void AboutWindow::keyPressEvent(QKeyEvent* e)
{
    // Esc with a modifier held goes on to Backdrop like other keys.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    Backdrop::keyPressEvent(e);
}

void AboutWindow::closeEvent(QCloseEvent* e)
{
    setEnabled(false);
    hide();
    e->accept();
}

}  // namespace korvel::ui
