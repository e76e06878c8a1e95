#pragma once
// The command-line options every program that runs a box manager shares:
// where it listens (--interface) and which file of hand-entered WAN boxes it
// reads (--boxes-file).
#include <QString>

#include "platform/CommandLine.h"
#include "tyx/TyxBoxes.h"

namespace vela {

// Declares "--interface ADDR|NAME" (read into Net.Interface) and
// "--boxes-file FILE" (into BoxesFile) on Line; both must outlive Line.Read().
void AddBoxManagerOptions(TCommandLine& Line, TTyxNetOptions& Net, QString& BoxesFile);

// The usage lines of these two options, each starting with two blanks.
QString BoxManagerOptionsUsage();

}  // namespace vela
