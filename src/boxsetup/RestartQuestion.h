#pragma once
// The question before a box restarts to store its changes: the restart
// stops the box's DMX for a few seconds, so a click on a live show asks
// first. "Don't ask again this session" lets a technician setting up many
// boxes go on without it.
#include <QString>

class QWidget;

namespace vela {

// Asks "Restart BOX now? Its DMX stops for a few seconds." with "Restart"
// and "Cancel" (the default, so a stray Enter restarts nothing). True on
// "Restart"; DontAskAgain is set when its check box was ticked with it.
bool AskRestart(QWidget* Parent, const QString& BoxTitle, bool& DontAskAgain);

}  // namespace vela
