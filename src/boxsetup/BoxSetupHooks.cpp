#include "boxsetup/BoxSetupHooks.h"

#include <QWidget>

#include "boxsetup/TyxSetup.h"
#include "devices/TyxBox.h"

namespace vela {

void InstallBoxSetupHooks() {
  TyxSetupFrameHook() = [](TTyxBox& Box, QObject* Owner) -> QObject* {
    auto* frame = new TTyxFrame(qobject_cast<QWidget*>(Owner));
    frame->SetMyBox(&Box);
    return frame;
  };
}

void UninstallBoxSetupHooks() { TyxSetupFrameHook() = nullptr; }

}  // namespace vela
