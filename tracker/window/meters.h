// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The level bars of the three channels, the "Spectrum Analyzer" and the
// diagnostic panel, all from the chip's registers as the display snapshot
// read them back.

#include <QObject>
#include <array>

#include "tracker/window/tracker_panel_group.h"
#include "tracker/window/spectrum.h"
#include "ui/layout.h"
#include "ui/panel.h"

namespace korvel::ui {

class Panel;
class ProgressBar;
class TrackerWindow;

class Meters : public QObject, public TrackerPanelGroup {
    Q_OBJECT
public:
    explicit Meters(TrackerWindow& window);

    ProgressBar* level_bar(int channel) const { return level_bars_[static_cast<size_t>(channel)]; }
    Panel* spectrum_panel() const { return spectrum_panel_; }
    Panel* diagnostic_panel() const { return diagnostic_; }
    // The band heights drawn at the last tick.
    const std::array<int, kSpectrumBands>& shown_bands() const { return shown_; }

    void refresh(const DisplaySnapshot& snapshot, bool tick) override;
    void key_handled(const tracker::KeyResult& r) override;
    void display_faded_out() override;

private:
    enum class Row;   // of the layout table
    void draw_spectrum();

    RowControls<Row> controls_;
    std::array<ProgressBar*, 3> level_bars_{};
    Panel* spectrum_panel_ = nullptr;
    Panel* diagnostic_ = nullptr;
    Spectrum spectrum_;
    std::array<int, kSpectrumBands> shown_{};
    // What the last ticks drew (drawn again only when it changes).
    DrawnValues diagnostic_drawn_;
    DrawnValues spectrum_drawn_;
};

}  // namespace korvel::ui
