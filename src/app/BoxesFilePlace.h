#pragma once
// Where the hand-entered WAN boxes are kept when no --boxes-file is given.
// A program run from its own folder keeps VelaBoxes.def beside itself. An
// installed program cannot write its folder (/usr/bin), so it keeps the file
// in the user's application data folder instead; at the first start there a
// VelaBoxes.def beside the program (a list an administrator ships) is copied
// in as the start of the user's own list, and is only ever read.
#include <QString>

namespace vela {

// The file to read and write. ProgramFolder: the running program's folder;
// UserFolder: the user's application data folder (made when it is used).
QString DefaultBoxesFile(const QString& ProgramFolder, const QString& UserFolder);

}  // namespace vela
