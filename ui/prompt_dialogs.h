// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one binding of the core's Prompts (base/prompts.h) to the dialogs:
// questions become Yes/No message boxes, file dialogs open, save or
// multiple-selection dialogs, messages information boxes. Every window that
// lets the core ask binds its own Prompts here, with the window the dialogs
// open over; the main window's messages are also written to stderr, for a
// program started from a terminal.
//
// Threading: the bound Prompts runs dialogs and is called on the window
// thread only (the core hands other threads' messages over there).

#include <functional>

#include "base/prompts.h"

class QWidget;

namespace korvel::ui {

class Dialogs;

enum class MessageEcho { None, Stderr };

// `parent` gives the window to open each dialog over when it opens.
Prompts dialog_prompts(Dialogs& dialogs, std::function<QWidget*()> parent, MessageEcho echo = MessageEcho::None);

}  // namespace korvel::ui
