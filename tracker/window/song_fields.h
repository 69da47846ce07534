// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The song's three names above the score: "Song Name", "Composer" and
// "Converter Name", each a field of at most 31 characters. While one has the
// focus the score keyboard rests; Enter or Esc hands the focus back to the
// score.

#include <QObject>
#include <array>

#include "tracker/window/tracker_panel_group.h"
#include "ui/layout.h"

namespace korvel::ui {

class NameEdit;
class TrackerWindow;

class SongFields : public QObject, public TrackerPanelGroup {
    Q_OBJECT
public:
    explicit SongFields(TrackerWindow& window);

    static constexpr int kMaxLength = 31;
    // 0 song name, 1 composer, 2 converter name.
    NameEdit* field(int which) const { return fields_[static_cast<size_t>(which)]; }
    // Shows the names the score holds (after a load or a new score).
    void show_names();

    void refresh(const DisplaySnapshot&, bool) override {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TrackerWindow& window_;
    Controls controls_;
    std::array<NameEdit*, 3> fields_{};
};

}  // namespace korvel::ui
