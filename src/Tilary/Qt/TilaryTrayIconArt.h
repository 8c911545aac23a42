#pragma once
// The tray icon, drawn in code: a rounded rectangle split into four tiles.

#include <QIcon>
#include <QImage>

namespace tilary::qt {

// One square picture of the icon, `size` pixels wide.
QImage drawTilaryGridIcon(int size);
// The icon at the sizes trays ask for.
QIcon tilaryTrayIcon();

} // namespace tilary::qt
