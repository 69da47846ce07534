// The song name, composer and converter name fields.
#include "tracker/window/song_fields.h"

#include <QEvent>
#include <QKeyEvent>

#include "tracker/window/tracker_window.h"
#include "tracker/commands/editor_commands.h"
#include "ui/fields.h"

namespace korvel::ui {

namespace {

using K = ControlKind;

// Pairs a control with the name it edits; -1 marks titles and frames, which the constructor skips.
struct SongFieldRow {
    ControlRow control;
    int field = -1;   // 0 song name, 1 composer, 2 converter name
};

const SongFieldRow kLayout[] = {
    {{K::Label, "SongNameTitle", "", {43, 16, 130, 15}, {}, "Song Name"}},
    {{K::Label, "ComposerTitle", "", {256, 16, 116, 15}, {}, "Composer"}},
    {{K::Label, "ConverterNameTitle", "", {459, 16, 128, 15}, {}, "Converter Name"}},
    {{K::Panel, "VexaPanel5", "", {8, 31, 200, 20}}},
    {{K::Field, "Edit2", "VexaPanel5", {2, 2, 196, 16}}, 0},
    {{K::Panel, "VexaPanel21", "", {214, 31, 200, 20}}},
    {{K::Field, "Edit4", "VexaPanel21", {2, 2, 196, 16}}, 1},
    {{K::Panel, "VexaPanel23", "", {423, 31, 200, 20}}},
    {{K::Field, "Edit5", "VexaPanel23", {2, 2, 196, 16}}, 2},
};

// Indexed by SongFieldRow::field, like kEditNames and the stored list in show_names. All of them
// must keep the order song, composer, converter.
constexpr tracker::SongName kNames[3] = {tracker::SongName::Song, tracker::SongName::Composer,
                                         tracker::SongName::Converter};
// What the "Edit" menu calls a change of each, and the key that joins what
// is typed in a row into one step.
constexpr const char* kEditNames[3] = {"Song Name", "Composer", "Converter Name"};
// The field number is added to this, giving 0x01000000 to 0x01000002, so typing in one field never
// joins a step begun in another.
constexpr uint32_t kSongFieldMerge = 0x01000000;

}  // namespace

SongFields::SongFields(TrackerWindow& window) : window_(window)
{
    controls_ = build_controls(window.client(), kLayout);
    for (int row = 0; row < controls_.size(); ++row) {
        const int which = kLayout[row].field;
        if (which < 0) continue;
        NameEdit* f = controls_.get<NameEdit>(row);
        fields_[static_cast<size_t>(which)] = f;
        f->setMaxLength(kMaxLength);
        f->setAlignment(Qt::AlignCenter);
        f->setFrame(false);
        f->installEventFilter(this);
        // textEdited fires for the user's typing and not for setText, so show_names can fill the
        // fields without recording an edit.
        connect(f, &QLineEdit::textEdited, this, [this, which](const QString& text) {
            // Names are stored as Latin-1, so characters outside it do not survive. Each keystroke
            // is written to the engine at once, with no separate confirmation.
            tracker::set_song_name(window_.engine(), kNames[which], text.toLatin1().toStdString());
            // What is typed into one field in a row is one step.
            window_.edited(kEditNames[which], kSongFieldMerge + uint32_t(which));
        });
    }
}

void SongFields::show_names()
{
    const ScoreNames names = tracker::song_names(window_.engine());
    const NameField* stored[3] = {&names.song_name, &names.composer, &names.converter};
    for (size_t i = 0; i < fields_.size(); ++i) {
        // The view points into names, which must outlive the loop. Its size is passed on, so no
        // terminating zero is needed.
        const std::string_view text = stored[i]->view();
        fields_[i]->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())).left(kMaxLength));
    }
}

bool SongFields::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::FocusIn: tracker::set_typing_in_field(window_.engine(), true); break;
    case QEvent::FocusOut:
        // Ends what FocusIn began. Sealing the edit here makes later typing in the same field a
        // new step.
        tracker::set_typing_in_field(window_.engine(), false);
        window_.seal_edit();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            // Moving the focus away brings on the FocusOut case above. Escape leaves the text as
            // typed, just like Return, and returning true keeps the key from the field.
            window_.focus_score();
            return true;
        }
        break;
    }
    default: break;
    }
    // Focus events and other keys go on to the field, which still needs them for its caret and its
    // text.
    return QObject::eventFilter(watched, e);
}

}  // namespace korvel::ui
