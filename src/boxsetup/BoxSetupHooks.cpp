/*
 * Installs the box model's setup hooks: a factory that makes a TTyxFrame bound to the given box,
 * and the props frame class that serves as the box's property editor. UninstallBoxSetupHooks
 * clears both.
 */
#include "boxsetup/BoxSetupHooks.h"

#include <QWidget>

#include "boxsetup/TyxSetup.h"
#include "boxsetup/TyxSetupProps.h"
#include "tyx/TyxBox.h"

namespace vela {

void InstallBoxSetupHooks() {
  TyxSetupFrameHook() = [](TTyxBox& Box, QObject* Owner) -> QObject* {
    auto* frame = new TTyxFrame(qobject_cast<QWidget*>(Owner));
    frame->SetMyBox(&Box);
    return frame;
  };
  RegisterPropsFrameClass(TTyxSetupPropsFrame::FrameClassInfo());
  TyxSetupEditorClass() = TTyxSetupPropsFrame::FrameClassInfo();
}

void UninstallBoxSetupHooks() {
  TyxSetupFrameHook() = nullptr;
  TyxSetupEditorClass() = nullptr;
}

}  // namespace vela
