#include "app/about_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "app/look.h"
#include "app/vexa_panel.h"

namespace korvel::ui {

namespace {

struct AboutLine {
    int x, y, pixels;
    const char* text;
};

// One row per line of the About text: place, size, words.
const AboutLine kAboutText[] = {
    {130, 8, 21, "YM-2149 Korvel"},
    {119, 34, 10, "by the Korvel developers, December 2026"},
    {60, 50, 10, "A YM2149 sound chip emulator for making chip music."},
    {10, 76, 10, "The player does not play sampled sounds: the digidrums of a"},
    {10, 90, 10, "YM file are left out. It plays YM files of formats 2, 3 and 3b,"},
    {10, 106, 10, "and of formats 4, 5 and 6, packed or not, interleaved or not;"},
    {10, 122, 10, "their digidrum samples are skipped."},
    {10, 138, 10, "For music that leans on digidrums, use a full YM player."},
    {10, 154, 10, "If you own an Atari ST, please compare the sound with the"},
    {10, 170, 10, "real machine and tell us your opinion: it helps to make"},
    {10, 186, 10, "the emulation better."},
    {10, 218, 10, "More about the program in the README file that comes with it."},
};

}  // namespace

void centre_on_screen(QWidget* w)
{
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("About..."));
    setFixedSize(427, 277);
    VexaPanel1 = new TVexaPanel(this);
    VexaPanel1->setObjectName(QStringLiteral("VexaPanel1"));
    VexaPanel1->setGeometry(20, 16, 385, 241);
    VexaPanel1->OnPaint = [this](TVexaPanel* p) { VexaPanel1Paint(p); };
    centre_on_screen(this);
    setEnabled(false);
}

void TForm2::show_about()
{
    setEnabled(true);
    show();
    raise();
    activateWindow();
}

void TForm2::VexaPanel1Paint(TVexaPanel* p)
{
    CanvasPainter c(p);
    for (const AboutLine& line : kAboutText) {
        c.setFont(panel_font(line.pixels));
        text_out(c, line.x, line.y, QString::fromUtf8(line.text));
    }
}

void TForm2::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint_background(p, rect());
}

void TForm2::closeEvent(QCloseEvent* e)
{
    setEnabled(false);
    hide();
    e->accept();
}

ShellWindow::ShellWindow(const QString& caption, QSize client, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    setFixedSize(client);
}

void ShellWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint_background(p, rect());
}

}  // namespace korvel::ui
