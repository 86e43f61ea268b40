#pragma once
// An icon drawn from one of the program's SVG pictures at whatever size and scale it is shown,
// the file read and parsed once, when it is first drawn. (Qt's own SVG icons parse the file when
// the icon is made and again at each new size; made for every command at start-up, that came
// to milliseconds before the first window showed.)

#include <QIcon>
#include <QString>

namespace binview {

QIcon vectorIcon(const QString &path);

} // namespace binview
