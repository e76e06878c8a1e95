#include "app/BoxSetupWindows.h"

#include <QPointer>
#include <QWidget>

#include "app/ToolWindows.h"
#include "boxsetup/BoxSetupHooks.h"
#include "boxsetup/TyxSetup.h"
#include "tyx/TyxBoxes.h"

namespace vela {

namespace {

bool MacKnown(const TEmac& Mac) {
  return std::any_of(Mac.begin(), Mac.end(), [](uint8_t b) { return b != 0; });
}

TTyxBox* BoxOfKey(TTyxBoxes& Boxes, const QString& Key) {
  for (int i = 0; i < Boxes.BoxCount(); ++i) {
    TCustomTyxBox* box = Boxes.BoxAt(i);
    if (box && box->InheritsFrom(TTyxBox::StaticClass()) && BoxSetupKey(*box) == Key) return static_cast<TTyxBox*>(box);
  }
  return nullptr;
}

// The setup frame of the box with that key, ready for a tool window; null
// while no such box exists.
QWidget* MakeSetupContent(TTyxBoxes& Boxes, const QString& Key) {
  TTyxBox* box = BoxOfKey(Boxes, Key);
  auto* frame = box ? qobject_cast<TTyxFrame*>(box->AdvancedSetup(nullptr)) : nullptr;
  if (!frame) return nullptr;
  frame->OnBoxGone = [](TTyxFrame* Sender) {
    // The window goes once the broadcast that told of the deletion is over.
    if (QWidget* window = Sender->window(); window != Sender)
      QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
  };
  return frame;
}

}  // namespace

QString BoxSetupKey(const TCustomTyxBox& Box) {
  return MacKnown(Box.BoxMac()) ? Box.MacText() : QStringLiteral("IP ") + Box.IpStr();
}

void RegisterBoxSetupWindows(TToolWindows& Windows, TTyxBoxes& Boxes) {
  InstallBoxSetupHooks();
  QPointer<TToolWindows> windows(&Windows);
  TTyxBoxes* boxes = &Boxes;
  Windows.RegisterKind(kBoxSetupWindowKind,
                       [boxes](const QString& Key) -> QWidget* { return MakeSetupContent(*boxes, Key); });
  AdvancedSetupWindowHook() = [windows](TConnection& Device, QObject*) {
    if (!windows) return;
    // The manager's own setup is that of its WAN boxes, a tool window too.
    if (Device.InheritsFrom(TTyxBoxes::StaticClass())) windows->Open(QStringLiteral("WanBoxes"));
    if (Device.InheritsFrom(TCustomTyxBox::StaticClass()))
      windows->Open(kBoxSetupWindowKind, BoxSetupKey(static_cast<TCustomTyxBox&>(Device)));
  };
}

void UnregisterBoxSetupWindows() {
  AdvancedSetupWindowHook() = nullptr;
  UninstallBoxSetupHooks();
}

}  // namespace vela
