// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's icon, the same picture as the installed one, for the
// windows' title bars and task switchers (also where no icon theme has it).

#include <QIcon>

namespace korvel::ui {

QIcon program_icon();

}  // namespace korvel::ui
