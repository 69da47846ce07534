/*
 * Shows Qt's file dialogs and message boxes and hands their answers back as plain values. A file
 * request has its filter translated by qt_filter, its folder set and the dialog run until the user
 * closes it; Cancel comes back as an empty string or list, which to_path turns into no path. The
 * text helpers convert between the core's strings and Qt's. Nothing is kept between calls, since
 * each builds its dialog on the stack with the given parent.
 */
#include "ui/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

namespace korvel::ui {

QString qt_filter(const QString& filter)
{
    // Names and patterns alternate, so the loop takes them in pairs; a last name without patterns
    // is dropped: "A|*.a|B" gives only "A (*.a)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        out << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QString filter_suffix(const QString& qt_filter_entry)
{
    // Matches only a plain extension closed by a space or a bracket: "Name (*.tar.gz)" gives
    // nothing, because the second dot ends the match.
    static const QRegularExpression first_pattern(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)[ )]"));
    const QRegularExpressionMatch m = first_pattern.match(qt_filter_entry);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString from_text(std::string_view text)
{
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString from_path(const std::string& path) { return QString::fromLocal8Bit(path.c_str()); }

std::optional<std::string> to_path(const QString& chosen)
{
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toLocal8Bit().toStdString();
}

namespace {

QString run(QFileDialog& d)
{
    // An accepted dialog without a file counts as Cancel, so first() is never called on an empty
    // list.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return QString();
    return d.selectedFiles().first();
}

void set_folder(QFileDialog& d, const QString& folder)
{
    // An empty or vanished folder leaves the dialog in its own default.
    if (!folder.isEmpty()) d.setDirectory(folder);
}

}  // namespace

QString QtDialogs::open_file(QWidget* parent, const QString& filter, const QString& default_ext,
                             const QString& folder)
{
    QFileDialog d(parent);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // Any name is accepted here; the command itself reports a missing file.
    d.setFileMode(QFileDialog::AnyFile);
    d.setNameFilter(qt_filter(filter));
    // Added by Qt to a name typed without an extension.
    d.setDefaultSuffix(default_ext);
    set_folder(d, folder);
    return run(d);
}

QString QtDialogs::save_file(QWidget* parent, const QString& filter, const QString& default_ext,
                             const QString& folder, const QString& proposed_name)
{
    QFileDialog d(parent);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    // The command asks its own question before overwriting.
    d.setOption(QFileDialog::DontConfirmOverwrite);
    d.setNameFilter(qt_filter(filter));
    d.setDefaultSuffix(default_ext);
    // A name typed without extension takes the chosen filter's ("*.m3u").
    QObject::connect(&d, &QFileDialog::filterSelected, &d, [&d](const QString& chosen) {
        // Runs only when the user picks a filter; until then default_ext holds. A filter such as
        // "All Files (*)" has no suffix and leaves the last one in force.
        const QString suffix = filter_suffix(chosen);
        if (!suffix.isEmpty()) d.setDefaultSuffix(suffix);
    });
    set_folder(d, folder);
    // Done after the folder is set, so that the name is proposed in that folder.
    if (!proposed_name.isEmpty()) d.selectFile(proposed_name);
    return run(d);
}

QStringList QtDialogs::open_files(QWidget* parent, const QString& filter, const QString& folder)
{
    QFileDialog d(parent);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // Allows several files to be chosen, but only existing ones, unlike open_file.
    d.setFileMode(QFileDialog::ExistingFiles);
    d.setNameFilter(qt_filter(filter));
    set_folder(d, folder);
    if (d.exec() != QDialog::Accepted) return {};
    return d.selectedFiles();
}

void QtDialogs::inform(QWidget* parent, const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtDialogs::ask(QWidget* parent, const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Closing the box without an answer counts as No.
    return box.exec() == QMessageBox::Yes;
}

Dialogs::Unsaved QtDialogs::ask_unsaved(QWidget* parent, const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    parent);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save: return Unsaved::Save;
    case QMessageBox::Discard: return Unsaved::Discard;
    // Takes in closing the box as well as Cancel, so only an explicit Discard gives up the unsaved
    // work.
    default: return Unsaved::Cancel;
    }
}

}  // namespace korvel::ui
