// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/window/sound_export_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

#include "export/ym_export.h"
#include "tracker/file_io.h"
#include "ui/dialogs.h"

namespace korvel::ui {

namespace {

// Asks how a score is to be rendered, runs the export on a worker thread and shows how it goes.
// The controls are read into SoundExportOptions by options(), start_export() checks the chosen
// path and starts the worker, and a timer calls on_poll() until finish() joins it and reports. The
// two threads share the atomic counts in `progress_`; `outcome_` belongs to the worker until
// `finished_` is set, and to the window after that. The last function saves the tracker's score as
// YM, without a worker.
const char kSoundCaption[] = "Export Sound";
const char kYmCaption[] = "Export YM";

// The formats of the format box, in its order, with the save dialog's
// filter of each (the chosen one's first there).
const struct {
    const char* text;
    // Caption and pattern separated by a bar, so several filters are chained with another bar.
    const char* filter;
    const char* extension;
} kFormats[] = {
    {"WAV", "WAV Files|*.wav", "wav"},
    {"FLAC", "FLAC Files|*.flac", "flac"},
    {"Ogg Vorbis", "Ogg Vorbis Files|*.ogg", "ogg"},
    {"Opus", "Opus Files|*.opus", "opus"},
    {"MP3", "MP3 Files|*.mp3", "mp3"},
};

// The rates of the rate box after "as rendered"; resampled to.
const int32_t kRates[] = {8000, 16000, 32000, 44100, 48000, 88200, 96000, 192000};

// Panning choices in the order of the channel box.
const struct {
    const char* text;
    // Stands beside its text so that the index of the channel box picks both; options() relies on
    // the two orders being the same.
    Panning panning;
} kPannings[] = {
    {"Mono (A + B + C)", Panning::Mono},
    {"Stereo ABC", Panning::StereoAbc},
    {"Stereo ACB", Panning::StereoAcb},
};

// H:MM:SS.s, hours only when there are some.
QString duration_text(double seconds)
{
    // Rounded to tenths once, before the split, so that a carry reaches the minutes: 59.96 gives
    // 600 tenths and reads 1:00.0, not 0:60.0.
    const auto tenths = static_cast<int64_t>(seconds * 10 + 0.5);
    const int64_t h = tenths / 36000, m = tenths / 600 % 60, s = tenths / 10 % 60, t = tenths % 10;
    // Minutes are padded to two digits only behind an hour: 3725.4 seconds read 1:02:05.4, and 65
    // seconds read 1:05.0.
    QString text = h > 0 ? QStringLiteral("%1:%2").arg(h).arg(m, 2, 10, QLatin1Char('0')) : QString::number(m);
    return text + QStringLiteral(":%1.%2").arg(s, 2, 10, QLatin1Char('0')).arg(t);
}

// Asks before replacing files that exist; true when none does or the user agrees.
bool may_replace(Dialogs& dialogs, QWidget* parent, const std::vector<std::string>& files, const char* caption)
{
    QStringList existing;
    std::error_code ec;
    // With an error code the test does not throw; a path that cannot be looked up counts as not
    // existing, and no question is asked about it.
    for (const std::string& f : files)
        if (std::filesystem::exists(f, ec)) existing << from_path(std::filesystem::path(f).filename().string());
    if (existing.isEmpty()) return true;
    const QString text = existing.size() == 1
                             ? QStringLiteral("%1 already exists. Replace it?").arg(existing.front())
                             : QStringLiteral("These files already exist: %1. Replace them?").arg(existing.join(", "));
    return dialogs.ask(parent, text, QString::fromLatin1(caption));
}

}  // namespace

QString setup_text(const ChipSettings& output)
{
    QString text = QStringLiteral("%1 Hz").arg(output.sample_rate);
    // Four steps of the code double the factor: 4 reads Ox2 and 8 reads Ox4. Codes between are
    // rounded down.
    if (output.oversampling_code > 0) text += QStringLiteral(" Ox%1").arg(1 << (output.oversampling_code / 4));
    return text;
}

SoundExportDialog::SoundExportDialog(SoundExportRequest request, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), request_(std::move(request)), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("SoundExportDialog"));
    setWindowTitle(QString::fromLatin1(kSoundCaption));
    // Must come before show_length(), which reads the controls and writes into the length label
    // made here.
    build();
    poll_ = new QTimer(this);
    // In milliseconds: the progress bar moves, and the end of a render is noticed, about twenty
    // times a second.
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this, &SoundExportDialog::on_poll);
    show_length();
}

SoundExportDialog::~SoundExportDialog()
{
    // Nothing to wait for when no export was started or finish() has already joined it.
    if (!worker_.joinable()) return;
    // The worker uses this object's members, so the window may not go before it, and destroying a
    // joinable std::thread would end the program. The flag keeps the wait short, but the join
    // still blocks until export_sound returns.
    progress_.cancel = true;
    worker_.join();
}

void SoundExportDialog::build()
{
    auto* form = new QFormLayout;
    QString name = from_path(std::filesystem::path(request_.score.name).filename().string());
    const SoundTags tags = request_.score.tags();
    // The song name, then the file it came from when there is one (a
    // tracker score copied from its window has none: its name is the song's).
    if (!tags.title.empty())
        name = request_.score.sources.empty() ? from_text(tags.title)
                                              : from_text(tags.title) + QStringLiteral("  (") + name + QStringLiteral(")");
    auto* score_label = new QLabel(name, this);
    score_label->setObjectName(QStringLiteral("score"));
    form->addRow(QStringLiteral("Score:"), score_label);

    // The length: passes through the score, or a time.
    by_loops_ = new QRadioButton(QStringLiteral("Loops"), this);
    by_seconds_ = new QRadioButton(QStringLiteral("Seconds"), this);
    auto* length_group = new QButtonGroup(this);
    length_group->addButton(by_loops_);
    length_group->addButton(by_seconds_);
    by_loops_->setChecked(true);
    by_loops_->setObjectName(QStringLiteral("byLoops"));
    by_seconds_->setObjectName(QStringLiteral("bySeconds"));
    loops_ = new QSpinBox(this);
    loops_->setObjectName(QStringLiteral("loops"));
    loops_->setRange(1, 999);
    seconds_ = new QDoubleSpinBox(this);
    seconds_->setObjectName(QStringLiteral("seconds"));
    seconds_->setRange(0.1, 24 * 3600);
    seconds_->setDecimals(1);
    seconds_->setValue(180);
    auto* length_row = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(by_loops_), static_cast<QWidget*>(loops_),
                       static_cast<QWidget*>(by_seconds_), static_cast<QWidget*>(seconds_)})
        length_row->addWidget(w);
    form->addRow(QStringLiteral("Length:"), length_row);
    length_label_ = new QLabel(this);
    length_label_->setObjectName(QStringLiteral("duration"));
    form->addRow(QString(), length_label_);

    // Loops over the addresses of the two members, so that the new boxes are stored in them.
    for (QDoubleSpinBox** fade : {&fade_in_, &fade_out_}) {
        *fade = new QDoubleSpinBox(this);
        (*fade)->setRange(0, 600);
        (*fade)->setDecimals(1);
        (*fade)->setSuffix(QStringLiteral(" s"));
        (*fade)->setSpecialValueText(QStringLiteral("none"));
    }
    fade_in_->setObjectName(QStringLiteral("fadeIn"));
    fade_out_->setObjectName(QStringLiteral("fadeOut"));
    form->addRow(QStringLiteral("Fade in:"), fade_in_);
    form->addRow(QStringLiteral("Fade out:"), fade_out_);

    panning_ = new QComboBox(this);
    panning_->setObjectName(QStringLiteral("channels"));
    // Filled in table order, as the format and rate boxes are; the index is all that is read back.
    for (const auto& p : kPannings) panning_->addItem(QString::fromLatin1(p.text));
    form->addRow(QStringLiteral("Channels:"), panning_);
    stems_ = new QCheckBox(QStringLiteral("Stems: also one file per voice (NAME-A, -B, -C)"), this);
    stems_->setObjectName(QStringLiteral("stems"));
    form->addRow(QString(), stems_);

    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("format"));
    for (const auto& f : kFormats) format_->addItem(QString::fromLatin1(f.text));
    form->addRow(QStringLiteral("Format:"), format_);
    rate_ = new QComboBox(this);
    rate_->setObjectName(QStringLiteral("rate"));
    // Entry 0 stands for no resampling and shifts the rates by one against kRates.
    rate_->addItem(QStringLiteral("as rendered (%1 Hz)").arg(request_.setup.output.sample_rate));
    for (const int32_t r : kRates) rate_->addItem(QStringLiteral("%1 Hz").arg(r));
    form->addRow(QStringLiteral("Rate:"), rate_);
    bits_ = new QComboBox(this);
    bits_->setObjectName(QStringLiteral("bits"));
    bits_->addItems({QStringLiteral("16 bits"), QStringLiteral("24 bits (WAV, FLAC)")});
    form->addRow(QStringLiteral("Samples:"), bits_);

    QString sound = setup_text(request_.setup.output);
    if (request_.setup.exact_timing) sound += QStringLiteral(", exact chip timing");
    // Said just for a score of registers, where play_effects has something to act on.
    if (request_.score.registers) sound += request_.setup.play_effects ? QStringLiteral(", YM effects")
                                                                      : QStringLiteral(", no YM effects");
    form->addRow(QStringLiteral("Sound:"), new QLabel(sound, this));

    progress_bar_ = new QProgressBar(this);
    progress_bar_->setObjectName(QStringLiteral("progress"));
    // Thousandths, the scale on_poll() computes in.
    progress_bar_->setRange(0, 1000);
    progress_bar_->setValue(0);
    progress_bar_->setFormat(QStringLiteral("%p %"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    status_->setMinimumWidth(380);

    export_button_ = new QPushButton(QStringLiteral("Export..."), this);
    export_button_->setObjectName(QStringLiteral("export"));
    export_button_->setDefault(true);
    close_button_ = new QPushButton(QStringLiteral("Close"), this);
    close_button_->setObjectName(QStringLiteral("close"));
    connect(export_button_, &QPushButton::clicked, this, &SoundExportDialog::start_export);
    // Goes to reject(), so the same button closes an idle window and cancels a running export.
    connect(close_button_, &QPushButton::clicked, this, &SoundExportDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(export_button_);
    buttons->addWidget(close_button_);

    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(progress_bar_);
    column->addWidget(status_);
    column->addLayout(buttons);

    // The controls set_running() locks during an export. A new option belongs in this list, or it
    // could be changed while the worker runs.
    option_controls_ = {by_loops_, by_seconds_, loops_, seconds_, fade_in_, fade_out_, panning_, stems_, format_, rate_, bits_};
    // Connected to the controls that decide the length. by_seconds_ needs no connection: it shares
    // a group with by_loops_, so choosing one toggles the other.
    const auto changed = [this] { show_length(); };
    connect(by_loops_, &QRadioButton::toggled, this, changed);
    connect(loops_, &QSpinBox::valueChanged, this, changed);
    connect(seconds_, &QDoubleSpinBox::valueChanged, this, changed);
    // A song of samples has no chip voices to write apart.
    if (request_.score.registers && request_.score.registers->sample_song.kind != SampleSongKind::None) {
        stems_->setEnabled(false);
        stems_->setToolTip(QStringLiteral("A song of samples has no chip voices."));
    }
}

SoundExportOptions SoundExportDialog::options() const
{
    SoundExportOptions o;
    o.setup = request_.setup;
    // Exactly one of the two is filled in, and the other stays empty.
    if (by_seconds_->isChecked())
        o.seconds = seconds_->value();
    else
        o.loops = loops_->value();
    o.fade_in = fade_in_->value();
    o.fade_out = fade_out_->value();
    // A combo box with nothing chosen has index -1, which is taken as the first entry.
    o.panning = kPannings[std::max(0, panning_->currentIndex())].panning;
    // A tick in a disabled box does not count. As set_running() disables the box too, an export's
    // options have to be read before it is called, as start_export() does.
    o.stems = stems_->isEnabled() && stems_->isChecked();
    // Index 3 is kRates[2], 32000 Hz; at index 0 the rate stays 0, the rendered one.
    if (rate_->currentIndex() > 0) o.shape.rate = kRates[rate_->currentIndex() - 1];
    // Passed on whatever the format; the writer uses 16 bits for formats other than WAV and FLAC.
    o.shape.bits = bits_->currentIndex() == 1 ? 24 : 16;
    return o;
}

QString SoundExportDialog::status_text() const { return status_->text(); }

void SoundExportDialog::show_length()
{
    // The box of the way not chosen is greyed out, and both are while an export runs.
    loops_->setEnabled(by_loops_->isChecked() && !running());
    seconds_->setEnabled(by_seconds_->isChecked() && !running());
    const SoundExportOptions o = options();
    try {
        // Throws when the length cannot be worked out; the reason then takes the place of the
        // duration and the export button is disabled until a change gives a valid length.
        const RenderLength len = plan_length(request_.score, o.setup.output, o.loops, o.seconds);
        // Samples are counted at the rendered rate, not at the one in the rate box: 7938000 at
        // 44100 Hz are 180 seconds, shown as 3:00.0.
        length_label_->setText(QStringLiteral("%1 to render").arg(
            duration_text(static_cast<double>(len.samples) / o.setup.output.sample_rate)));
        export_button_->setEnabled(!running());
    } catch (const std::exception& e) {
        length_label_->setText(from_text(e.what()));
        export_button_->setEnabled(false);
    }
}

void SoundExportDialog::start_export()
{
    if (running()) return;
    // Kept as a reference into the table, because the loop below tells the chosen entry from the
    // others by its address.
    const auto& format = kFormats[std::clamp(format_->currentIndex(), 0, int(std::size(kFormats)) - 1)];
    QString filters = QString::fromLatin1(format.filter);
    for (const auto& f : kFormats)
        if (&f != &format) filters += QStringLiteral("|") + QString::fromLatin1(f.filter);
    const QString chosen = dialogs_.save_file(this, filters, QString::fromLatin1(format.extension),
                                              from_path(request_.folder),
                                              from_path(request_.proposed_name) + QStringLiteral(".") +
                                                  QString::fromLatin1(format.extension));
    const std::optional<std::string> path = to_path(chosen);
    // No path means the save dialog was left without a choice; nothing has been changed yet.
    if (!path) return;

    const SoundExportOptions o = options();
    const std::vector<std::string> files = export_outputs(*path, o.stems);
    // A refusal shows before any question; export_sound checks again.
    try {
        // Called for its exception; the rate itself is not used. The format comes from the name
        // chosen, not from the format box, as the two may differ: a name ending in .opus with
        // 44100 Hz set is refused here.
        written_rate(sound_format_or_refuse(*path), o.setup.output.sample_rate, o.shape);
        refuse_outputs_over_inputs(files, request_.score.sources);
    } catch (const std::exception& e) {
        status_->setText(from_text(e.what()));
        dialogs_.inform(this, from_text(e.what()), QString::fromLatin1(kSoundCaption));
        return;
    }
    // Asked last, once the names and the rate have passed, so nobody agrees to replace files for
    // an export that is then refused.
    if (!may_replace(dialogs_, this, files, kSoundCaption)) return;

    output_ = *path;
    // Everything the last run left is cleared before the new thread starts. A `cancel` left set
    // would stop the new export, and a `finished_` left set would make the first poll end it.
    outcome_ = Outcome{};
    progress_.frames_done = 0;
    progress_.frames_total = 0;
    progress_.cancel = false;
    finished_ = false;
    progress_bar_->setValue(0);
    status_->setText(QStringLiteral("Rendering %1 ...").arg(from_path(std::filesystem::path(output_).filename().string())));
    set_running(true);
    clock_.start();
    // Options and path are copied into the thread, while the score is read in place and must stay
    // unchanged until the join. The worker touches no widget, as Qt allows those on the GUI thread
    // alone. Any earlier thread has been joined by finish(); assigning over a joinable one would
    // end the program.
    worker_ = std::thread([this, o, target = output_] {
        try {
            const SoundExportResult r = export_sound(request_.score, o, target, &progress_);
            outcome_.cancelled = r.cancelled;
            outcome_.written = r.written;
        } catch (const std::exception& e) {
            // An exception leaving the thread's function would end the program, so its text is
            // kept for finish() to show.
            outcome_.error = e.what();
        }
        // The worker's last act. The release here pairs with the acquire in on_poll(), so whoever
        // sees true also sees the complete `outcome_`.
        finished_.store(true, std::memory_order_release);
    });
    poll_->start();
}

void SoundExportDialog::cancel_export()
{
    if (!running()) return;
    // Just a request: the window stays in its running state until the worker returns and on_poll()
    // calls finish(), which reports how the export really ended.
    progress_.cancel = true;
    status_->setText(QStringLiteral("Cancelling ..."));
}

void SoundExportDialog::reject()
{
    // During an export the first Close or Escape cancels and leaves the window open; once the
    // worker has ended, another one closes it.
    if (running()) return cancel_export();
    QDialog::reject();
}

void SoundExportDialog::on_poll()
{
    const int64_t total = progress_.frames_total.load();
    const int64_t done = progress_.frames_done.load();
    // The total is 0 until the worker has set it, and dividing by it must wait until then. A count
    // past the total is held at the full bar.
    if (total > 0) progress_bar_->setValue(static_cast<int>(std::min<int64_t>(done, total) * 1000 / total));
    // The time left at the pace so far, once there is a pace to go by.
    if (total > 0 && done > 0 && clock_.elapsed() >= 1000 && !progress_.cancel) {
        // Elapsed time multiplied by what is left over what is done: 2 seconds for 25 of 100
        // frames leave 6 seconds. The first second gives no estimate, and after a cancel none is
        // shown, so the cancelling message stays.
        const double left = static_cast<double>(clock_.elapsed()) / 1000 * static_cast<double>(total - done) /
                            static_cast<double>(done);
        status_->setText(QStringLiteral("Rendering %1 ... %2 left")
                             .arg(from_path(std::filesystem::path(output_).filename().string()),
                                  duration_text(std::max(0.0, left)).section(QLatin1Char('.'), 0, 0)));
    }
    // Checked last, because finish() writes the final status and bar, which the lines above would
    // otherwise overwrite.
    if (finished_.load(std::memory_order_acquire)) finish();
}

void SoundExportDialog::finish()
{
    // Stopped first, so that no later tick calls finish() again and joins a thread already joined.
    // The join is short, as setting `finished_` was the worker's last step.
    poll_->stop();
    worker_.join();
    // Unlocks the controls before a message box can open, so the window behind it is already idle.
    set_running(false);
    if (!outcome_.error.empty()) {
        progress_bar_->setValue(0);
        status_->setText(from_text(outcome_.error));
        dialogs_.inform(this, from_text(outcome_.error), QString::fromLatin1(kSoundCaption));
    } else if (outcome_.cancelled) {
        progress_bar_->setValue(0);
        status_->setText(QStringLiteral("Cancelled: nothing was written."));
    } else {
        progress_bar_->setValue(progress_bar_->maximum());
        QStringList names;
        for (const std::string& f : outcome_.written) names << from_path(std::filesystem::path(f).filename().string());
        status_->setText(QStringLiteral("Written: %1").arg(names.join(QStringLiteral(", "))));
    }
}

void SoundExportDialog::set_running(bool on)
{
    for (QWidget* w : option_controls_) w->setEnabled(!on);
    // The loop above enabled everything, so the stems box has to be locked again for a song of
    // samples.
    if (!on && request_.score.registers && request_.score.registers->sample_song.kind != SampleSongKind::None)
        stems_->setEnabled(false);
    close_button_->setText(on ? QStringLiteral("Cancel") : QStringLiteral("Close"));
    if (on)
        export_button_->setEnabled(false);
    else
        show_length();
}

SoundExportDialog* open_sound_export(SoundExportRequest request, Dialogs& dialogs, QWidget* parent)
{
    auto* d = new SoundExportDialog(std::move(request), dialogs, parent);
    // The window deletes itself when closed, so the pointer returned is good only until then.
    d->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once, with the window still open; the result arrives through the window itself.
    d->open();
    return d;
}

bool export_tracker_ym_command(Engine& engine, Dialogs& dialogs, QWidget* parent)
{
    // Taken before the save dialog opens, so what is written is the score as it stood when the
    // command was given.
    const ExportScore score = copy_tracker_score(engine);
    const std::string folder = engine.settings_copy().tracker_dir;
    std::string proposed = tracker::safe_file_name(score.tags().title);
    // A title that is empty, or leaves nothing usable for a file name, would propose a bare
    // extension.
    if (proposed.empty()) proposed = "song";
    const std::optional<std::string> path =
        to_path(dialogs.save_file(parent, QStringLiteral("YM Files|*.ym|Ym Korvel Files|*.ymk"), QStringLiteral("ym"),
                                  from_path(folder), from_path(proposed + ".ym")));
    // False covers a cancelled save dialog, a refused replacement and, below, a failed write; true
    // means a file was written.
    if (!path || !may_replace(dialogs, parent, {*path}, kYmCaption)) return false;
    std::vector<std::string> lost;
    try {
        // Qt stacks override cursors, so each must be restored once, on the failing path as well.
        // The export runs on this thread and holds up the window meanwhile.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        lost = export_tracker_ym(score, *path);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        // Restored before the message, which would otherwise appear under the waiting cursor.
        QApplication::restoreOverrideCursor();
        dialogs.inform(parent, from_text(e.what()), QString::fromLatin1(kYmCaption));
        return false;
    }
    // Losses are not a failure: the file is there, the user is told what it leaves out, and the
    // function still returns true.
    if (!lost.empty()) {
        QString text = from_path(std::filesystem::path(*path).filename().string()) +
                       QStringLiteral(" was written, but it cannot hold everything the score plays:");
        for (const std::string& l : lost) text += QStringLiteral("\n- ") + from_text(l);
        dialogs.inform(parent, text, QString::fromLatin1(kYmCaption));
    }
    return true;
}

}  // namespace korvel::ui
