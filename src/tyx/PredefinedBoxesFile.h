#pragma once
// Writing the file of predefined (WAN) boxes with the reason of a failure:
// the work of TTyxBoxes::StorePredefined, for the window that has to say why
// a change was not stored.
#include <QString>

namespace vela {

class TTyxBoxes;

// Rewrites Section of File (empty: the default file) from the WAN boxes of
// Boxes. False when the file cannot be read or written, with the reason in Error.
bool StorePredefinedBoxes(TTyxBoxes& Boxes, const QString& File, const QString& Section, QString* Error);

}  // namespace vela
