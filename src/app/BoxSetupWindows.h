#pragma once
// The windows of the box setup frames. A box's "Advanced Setup…" opens its
// setup frame in a tool window of its own (kind "BoxSetup", one per box,
// keyed by the box's MAC address); asking again brings that window forward.
// The window closes when its box is deleted, and comes back at the next
// start when it was open at exit and the box reports again. The box
// manager's "Advanced Setup..." opens the "WanBoxes" tool window.
#include <QString>

namespace vela {

class TCustomTyxBox;
class TToolWindows;
class TTyxBoxes;

// The tool window kind of the box setup windows.
inline const QString kBoxSetupWindowKind = QStringLiteral("BoxSetup");

// The key of a box's window: its MAC text; "IP " and its address for a box
// entered by hand and not heard yet (no MAC).
QString BoxSetupKey(const TCustomTyxBox& Box);

// Installs the box setup library's hooks, registers the window kind with
// Windows and lets the boxes of Boxes open their windows. Both must outlive
// the registration; UnregisterBoxSetupWindows ends it.
void RegisterBoxSetupWindows(TToolWindows& Windows, TTyxBoxes& Boxes);
void UnregisterBoxSetupWindows();

}  // namespace vela
