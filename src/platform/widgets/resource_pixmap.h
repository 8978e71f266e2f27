#pragma once

#include <QPixmap>
#include <QString>

// The program's own pictures (the icon, the light bulb), which are PNG files
// in the resources. They are read with Qt's built-in PNG reader alone: left to
// guess the format, Qt would first load every installed image plug-in and ask
// each one, which costs more at start-up than the pictures themselves.
namespace ResourcePixmap {

// The picture at a resource path such as ":/nivra/bulb.png"; null when it cannot be read.
QPixmap png(const QString &path);

} // namespace ResourcePixmap
