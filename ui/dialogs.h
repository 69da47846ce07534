#pragma once
// File dialogs and message boxes behind one interface, so that commands can
// be driven without a person at the keyboard (tests pass a scripted one).
// Filters are given in the "Name|*.ext|Name|*.ext" form the file formats'
// descriptions use.

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace korvel::ui {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The file chosen in an open dialog, or empty on Cancel.
    virtual QString open_file(QWidget* parent, const QString& filter, const QString& default_ext,
                              const QString& folder) = 0;
    // The files chosen in a multiple-selection open dialog, in the order
    // the dialog gives them, or none on Cancel. A stand-in without such a
    // dialog answers with its single-file choice.
    virtual QStringList open_files(QWidget* parent, const QString& filter, const QString& folder)
    {
        const QString one = open_file(parent, filter, QString(), folder);
        return one.isEmpty() ? QStringList() : QStringList{one};
    }
    // The file chosen in a save dialog (with `default_ext` added when the
    // user typed none), or empty on Cancel.
    virtual QString save_file(QWidget* parent, const QString& filter, const QString& default_ext,
                              const QString& folder, const QString& proposed_name) = 0;
    // A message with the information icon and an OK button.
    virtual void inform(QWidget* parent, const QString& text, const QString& caption) = 0;
    // A Yes/No question with the information icon; true for Yes.
    virtual bool ask(QWidget* parent, const QString& text, const QString& caption) = 0;
    // What to do with unsaved work before it would be lost: save it first,
    // discard it, or cancel what was about to happen.
    enum class Unsaved { Save, Discard, Cancel };
    virtual Unsaved ask_unsaved(QWidget* parent, const QString& text, const QString& caption) = 0;
};

// The platform's dialogs.
class QtDialogs : public Dialogs {
public:
    QString open_file(QWidget* parent, const QString& filter, const QString& default_ext,
                      const QString& folder) override;
    QString save_file(QWidget* parent, const QString& filter, const QString& default_ext,
                      const QString& folder, const QString& proposed_name) override;
    QStringList open_files(QWidget* parent, const QString& filter, const QString& folder) override;
    void inform(QWidget* parent, const QString& text, const QString& caption) override;
    bool ask(QWidget* parent, const QString& text, const QString& caption) override;
    Unsaved ask_unsaved(QWidget* parent, const QString& text, const QString& caption) override;
};

// "Name|*.a; *.b|Other|*.c" as Qt writes it: "Name (*.a *.b);;Other (*.c)".
QString qt_filter(const QString& filter);
// The extension of one such entry's first pattern: "Name (*.a *.b)" gives
// "a"; empty for "All Files (*)".
QString filter_suffix(const QString& qt_filter_entry);

// The core's texts (UTF-8) and paths (the system's 8-bit encoding) in Qt.
QString from_text(std::string_view text);
QString from_path(const std::string& path);
// A dialog's choice as a path; nothing for an empty one (Cancel).
std::optional<std::string> to_path(const QString& chosen);

}  // namespace korvel::ui
