#pragma once
// TForm2, the About window: a text on one panel. Created hidden and
// disabled; "&About" shows it, its close box disables and hides it again.

#include <QWidget>

namespace korvel::ui {

class TVexaPanel;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // Enables and shows the window.
    void show_about();
    TVexaPanel* VexaPanel1 = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void VexaPanel1Paint(TVexaPanel* p);
};

// A window created hidden that its own part of the program fills later:
// a caption on the program's background.
class ShellWindow : public QWidget {
    Q_OBJECT
public:
    ShellWindow(const QString& caption, QSize client, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

// Centres a top-level window on the screen it is on.
void centre_on_screen(QWidget* w);

}  // namespace korvel::ui
