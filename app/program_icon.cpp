// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_icon.h"

#include <QByteArray>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "korvel_icon_svg.h"

namespace korvel::ui {

// Renders the built-in SVG separately at eight sizes from 16 to 256 pixels, so small and large
// icons are each drawn from the vector picture.
QIcon program_icon()
{
    QSvgRenderer renderer{QByteArray(kProgramIconSvg)};
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        // A new pixmap's pixels are undefined until filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace korvel::ui
