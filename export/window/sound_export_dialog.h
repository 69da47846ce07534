// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Export Sound...": the dialog that renders a score to a sound file, with
// the length (loops or seconds), fades, panning, stems and format to set,
// a progress bar while it runs and a button that cancels it.
//
// Threading: the dialog lives on the window thread. "Export..." starts one
// worker thread that runs export_sound on the dialog's copy of the score
// with engines of its own, so the live playback goes on undisturbed. The
// two share only `progress_` (atomics: the worker counts, the window reads
// and may set cancel) and `outcome_`, which the worker fills before it sets
// `finished_`; the window reads it only after seeing `finished_`, then joins.

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "export/sound_export.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace korvel::ui {

class Dialogs;

// What the dialog exports and where its save dialog starts.
struct SoundExportRequest {
    ExportScore score;          // a copy, taken when the dialog opens
    RenderSetup setup;          // the live engine's frequency setup and options
    std::string folder;         // where the save dialog opens
    std::string proposed_name;  // the file name it proposes, without extension
};

class SoundExportDialog : public QDialog {
    Q_OBJECT
public:
    SoundExportDialog(SoundExportRequest request, Dialogs& dialogs, QWidget* parent = nullptr);
    // Cancels a running export and waits for its worker.
    ~SoundExportDialog() override;

    // "Export...": asks for the file, then renders it on the worker.
    void start_export();
    // "Cancel" while an export runs: it stops and leaves no file behind.
    void cancel_export();
    bool running() const { return worker_.joinable(); }

    // The options as the controls set them.
    SoundExportOptions options() const;
    // The status line under the progress bar.
    QString status_text() const;
    QProgressBar* progress_bar() const { return progress_bar_; }

protected:
    // Closing the dialog while an export runs cancels the export first.
    void reject() override;

private:
    // What the worker leaves for the window thread.
    struct Outcome {
        bool cancelled = false;
        std::vector<std::string> written;
        std::string error;
    };

    void build();
    void show_length();
    void on_poll();
    void finish();
    void set_running(bool on);

    SoundExportRequest request_;
    Dialogs& dialogs_;

    QRadioButton* by_loops_ = nullptr;
    QRadioButton* by_seconds_ = nullptr;
    QSpinBox* loops_ = nullptr;
    QDoubleSpinBox* seconds_ = nullptr;
    QDoubleSpinBox* fade_in_ = nullptr;
    QDoubleSpinBox* fade_out_ = nullptr;
    QComboBox* panning_ = nullptr;
    QCheckBox* stems_ = nullptr;
    QComboBox* format_ = nullptr;
    QComboBox* rate_ = nullptr;
    QComboBox* bits_ = nullptr;
    QLabel* length_label_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* export_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QTimer* poll_ = nullptr;
    std::vector<QWidget*> option_controls_;

    ExportProgress progress_;
    Outcome outcome_;                    // the worker's until finished_ is set
    std::atomic<bool> finished_{false};
    std::thread worker_;
    std::string output_;
    QElapsedTimer clock_;   // since the export started, for the time left
};

// "Export Sound...": opens the dialog on `request`'s score, window-modal
// over `parent`, and deletes it when it closes. A score that cannot be
// rendered (no frames) is reported instead. Returns the dialog, or nullptr.
SoundExportDialog* open_sound_export(SoundExportRequest request, Dialogs& dialogs, QWidget* parent);

// "Export YM..." of the tracker window: the tracker's score in `engine` as a
// YM6! file (.ym) or an own score file (.ymk), named in a save dialog. What
// the file cannot hold is shown once it is written; a failure is shown and
// leaves every file as it was. Returns whether a file was written.
bool export_tracker_ym_command(Engine& engine, Dialogs& dialogs, QWidget* parent);

// The text of a frequency setup: "44100 Hz Ox2".
QString setup_text(const ChipSettings& output);

}  // namespace korvel::ui
