// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests of the window kit and of every window share: one
// QApplication for the test program, a scripted stand-in for dialogs and
// message boxes, and checks on what a panel shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <string>
#include <vector>

#include "ui/dialogs.h"
#include "ui/look.h"
#include "ui/panel.h"

namespace korvel::test {

using namespace korvel::ui;

inline void ensure_qt_app()
{
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "korvel_app_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

struct DialogCall {
    std::string kind;   // "open", "save", "inform", "ask", "unsaved"
    QString filter, default_ext, folder, caption, text;
};

class ScriptedDialogs : public Dialogs {
public:
    QString open_answer;
    QString save_answer;
    bool ask_answer = true;
    Unsaved unsaved_answer = Unsaved::Cancel;
    std::vector<DialogCall> calls;

    QString open_file(QWidget*, const QString& filter, const QString& ext, const QString& folder) override
    {
        calls.push_back({"open", filter, ext, folder, {}, {}});
        return open_answer;
    }
    QString save_file(QWidget*, const QString& filter, const QString& ext, const QString& folder,
                      const QString& proposed) override
    {
        calls.push_back({"save", filter, ext, folder, {}, proposed});
        return save_answer;
    }
    void inform(QWidget*, const QString& text, const QString& caption) override
    {
        calls.push_back({"inform", {}, {}, {}, caption, text});
    }
    bool ask(QWidget*, const QString& text, const QString& caption) override
    {
        calls.push_back({"ask", {}, {}, {}, caption, text});
        return ask_answer;
    }
    Unsaved ask_unsaved(QWidget*, const QString& text, const QString& caption) override
    {
        calls.push_back({"unsaved", {}, {}, {}, caption, text});
        return unsaved_answer;
    }
    int count(const std::string& kind) const
    {
        int n = 0;
        for (const DialogCall& c : calls) n += c.kind == kind;
        return n;
    }
};

// Whether `text` stands at (x, y) on the panel's canvas exactly as text_out
// draws it there, blanks included.
inline ::testing::AssertionResult shows_text(Panel* p, int x, int y, const QString& text)
{
    const QImage& canvas = p->Canvas();
    QImage expected(canvas.size(), canvas.format());
    expected.fill(p->color());
    {
        QPainter q(&expected);
        q.setFont(p->font());
        q.setPen(p->fontColor());
        q.setBackground(p->color());
        text_out(q, x, y, text);
    }
    const QFontMetrics m(p->font());
    const QRect area = QRect(x, y, m.horizontalAdvance(text), m.height()) & canvas.rect();
    for (int yy = area.top(); yy <= area.bottom(); ++yy)
        for (int xx = area.left(); xx <= area.right(); ++xx)
            if (canvas.pixel(xx, yy) != expected.pixel(xx, yy))
                return ::testing::AssertionFailure() << p->objectName().toStdString() << " does not show \""
                                                     << text.toStdString() << "\" at " << x << ", " << y
                                                     << " (first difference at " << xx << ", " << yy << ")";
    return ::testing::AssertionSuccess();
}

// Whether the pixel at (x, y) of an image has exactly this colour.
inline bool pixel_is(const QImage& img, int x, int y, const QColor& c) { return QColor(img.pixel(x, y)) == c; }

// Pixels of an image (inside `area`) that are not black.
inline int lit_pixels(const QImage& img, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += QColor(img.pixel(x, y)) != QColor(0, 0, 0);
    return n;
}

// Records the paint events of the widgets of one window while it lives:
// what a display sent to the screen.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* window) : window_(window) { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }

    struct Paint {
        QWidget* widget;
        QRect rect;
    };
    std::vector<Paint> paints;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->window() == window_) paints.push_back({w, static_cast<QPaintEvent*>(e)->rect()});
        }
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace korvel::test
