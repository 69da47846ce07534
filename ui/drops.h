// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files dragged from a file manager onto a window.

#include <string>
#include <vector>

class QMimeData;
class QDropEvent;

namespace korvel::ui {

// The local files a drag carries, as paths in the order given; none when it
// carries no local file (text, web addresses).
std::vector<std::string> dropped_files(const QMimeData* data);
// The same for a drag entering or dropped on a window, which is accepted
// when it carries any: a window's dragEnterEvent and dropEvent in one.
std::vector<std::string> take_dropped_files(QDropEvent* e);

}  // namespace korvel::ui
