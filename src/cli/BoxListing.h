#pragma once
// The boxes as "velactl list" prints them: a table for people, JSON or CSV
// for scripts, every text as the box list shows it.
#include <QJsonArray>
#include <QString>

#include "tyx/TyxBoxes.h"

namespace vela::cli {

// An array with one object per box: "name", "mac", "ip", "kind", "firmware",
// "status", "ports" (one object per port: "mode", "protocol", "subnet",
// "universe", "timeout", "size", "offset"; empty texts where the list shows
// none).
QJsonArray ListJson(const TTyxBoxes& Boxes);
// One line per port (box fields repeated; one line without port fields for
// a box without ports), under a header line.
QString ListCsv(const TTyxBoxes& Boxes);
// A table of the boxes, each followed by its ports.
QString ListTable(const TTyxBoxes& Boxes);

}  // namespace vela::cli
