#pragma once
// velactl's commands, run on an existing QCoreApplication (the program's
// own, or a test's): parses the line, runs the command with its own box
// manager and returns the exit code. Output goes to Out, messages to Err.
#include <QStringList>
#include <QTextStream>

namespace vela::cli {

// Arguments without the program name.
int RunVelaCtl(const QStringList& Arguments, QTextStream& Out, QTextStream& Err);

}  // namespace vela::cli
