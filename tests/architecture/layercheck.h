// Checks a source tree against the layer table of its docs/architecture.md: every
// #include under src/ and every link of src/**/CMakeLists.txt must be one the table
// allows, and the table's folders must be the folders that hold sources.
#pragma once

#include <QString>
#include <QStringList>

// root holds docs/, src/ and cmake/ (whose *.h.in are the generated headers); qtHeaders
// is the folder of Qt's module folders (QtCore, QtWidgets, ...), which tells the module
// of a Qt include. Each problem is one line naming its file; none means the tree keeps
// the table.
QStringList checkLayers(const QString& root, const QString& qtHeaders);
