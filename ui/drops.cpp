// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/drops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "ui/dialogs.h"

namespace korvel::ui {

// Reduces a drag to local paths: take_dropped_files relies on dropped_files and accepts the event
// only when at least one path comes out.
std::vector<std::string> dropped_files(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    // A URL for which to_path yields nothing is skipped, as a web address is.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            if (std::optional<std::string> path = to_path(url.toLocalFile())) paths.push_back(*path);
    return paths;
}

std::vector<std::string> take_dropped_files(QDropEvent* e)
{
    std::vector<std::string> paths = dropped_files(e->mimeData());
    if (!paths.empty()) e->acceptProposedAction();
    return paths;
}

}  // namespace korvel::ui
