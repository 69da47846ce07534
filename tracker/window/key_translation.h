// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The score keyboard's input from a Qt key event.

#include "tracker/score_keys.h"

class QKeyEvent;

namespace korvel::ui {

// Named keys (arrows, Delete, F-keys, the numeric pad, ...) by their key
// code; typed keys by the character they type on the active layout, or by
// the key Qt names when a modifier swallows the character (Ctrl+B); the
// piano keys by the key's position, the native scan code (X11 and Wayland
// key codes, which are the PC scan codes plus 8).
tracker::KeyPress key_press_of(const QKeyEvent& e);

}  // namespace korvel::ui
