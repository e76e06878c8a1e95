/*
 * Binds the box library's global hooks to this window for the feature's lifetime. Start points the
 * IP dialog and restart question hooks at dialogs over the window and installs the output map
 * hook. Stop closes the output forms and clears each hook again, so later calls find no dialog to
 * open.
 */
#include "app/BoxSetupFeature.h"

#include "app/BoxSetupWindows.h"
#include "app/TyxBoxesMain.h"
#include "boxsetup/Channelmap.h"
#include "boxsetup/RestartQuestion.h"
#include "boxsetup/SetIp.h"
#include "tyx/TyxBoxes.h"

namespace vela {

void TBoxSetupFeature::Start(TTyxBoxes&) {
  TyxIpDialogHook() = [this](TIpSettings& Settings) { return EditIpSettings(&Window(), Settings); };
  TyxRestartQuestionHook() = [this](TCustomTyxBox& Box) {
    // Once fRestartWithoutAsking is set, the hook answers true at once and no dialog is shown.
    return fRestartWithoutAsking || AskRestart(&Window(), Box.Title(), fRestartWithoutAsking);
  };
  InstallOutputMapHook();
}

void TBoxSetupFeature::RegisterToolWindowKinds(TToolWindows& Windows) {
  if (TTyxBoxes* boxes = Window().BoxManager()) RegisterBoxSetupWindows(Windows, *boxes);
}

void TBoxSetupFeature::Close() {
  // Output maps are windows of their own: they would keep the program running.
  CloseOutputForms();
}

void TBoxSetupFeature::Stop() {
  CloseOutputForms();
  UninstallOutputMapHook();
  UnregisterBoxSetupWindows();
  TyxIpDialogHook() = nullptr;
  TyxRestartQuestionHook() = nullptr;
}

}  // namespace vela
