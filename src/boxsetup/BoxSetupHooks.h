#pragma once
// What the box setup library lends the box model at start-up.

namespace vela {

// TTyxBox::AdvancedSetup makes a box setup frame bound to the box, a child
// of the owner when that is a widget (else the caller owns it); a box's
// property editor is the same frame (TTyxSetupPropsFrame).
void InstallBoxSetupHooks();
void UninstallBoxSetupHooks();

}  // namespace vela
