#pragma once
// Files dragged from a file manager onto a window.

#include <string>
#include <vector>

class QMimeData;

namespace korvel::ui {

// The local files a drag carries, as paths in the order given; none when it
// carries no local file (text, web addresses).
std::vector<std::string> dropped_files(const QMimeData* data);

}  // namespace korvel::ui
