// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the main window's display refresh asks of the other windows: every
// tick (and after each command of the main window) it takes one display
// snapshot and hands it to them. A window shows what changed since the
// snapshot before; it reads nothing else from the engine on a tick.
//
// Threading: every call comes on the window thread.

#include <string>
#include <vector>

#include "engine/display_snapshot.h"

namespace korvel::ui {

class Display {
public:
    virtual ~Display() = default;
    // The engine as the snapshot found it. `tick`: the 20 ms refresh, whose
    // snapshot may carry show_load; otherwise a command's follow-up.
    virtual void refresh(const DisplaySnapshot& snapshot, bool tick) = 0;
    // The display switch faded the displays out: meters go to 0.
    virtual void display_faded_out() {}
};

// Passes every call on to several windows, in the order they were added.
class DisplayList : public Display {
public:
    void add(Display* d) { list_.push_back(d); }
    void refresh(const DisplaySnapshot& snapshot, bool tick) override
    {
        for (Display* d : list_) d->refresh(snapshot, tick);
    }
    void display_faded_out() override
    {
        for (Display* d : list_) d->display_faded_out();
    }

private:
    std::vector<Display*> list_;
};

// The playlist window's Load and Save Playlist, which the main menu's items
// of the same names run, and its Load Playlist for a file dropped on the
// main window.
class PlaylistMenu {
public:
    virtual ~PlaylistMenu() = default;
    virtual void load_playlist() = 0;
    virtual void save_playlist() = 0;
    // Load Playlist with the file given; whether the list was replaced.
    virtual bool load_playlist_file(const std::string& path) = 0;
};

}  // namespace korvel::ui
