#pragma once
// The top row of the Object Explorer: the program's top objects (the box
// manager, the MIDI object and the Ethernet receivers' container) under one root. The root shows them without
// owning them: they keep no owner, the root never frees them, and nothing
// can be deleted from it or put into it.
#include "framework/velaobject.h"

namespace vela {

class TExplorerRoot : public TVelaObject {
  VELA_CLASS(TExplorerRoot, TVelaObject)

  TExplorerRoot();
  // Named RootName(), showing nothing yet.
  static TExplorerRoot* Create();

  static QString RootName() { return QStringLiteral("Devices"); }

  // Shows Obj as the last object below the root; Obj keeps its owner.
  void Show(TVelaObject* Obj);

  int32_t RQ(TRQ ARQ, TVelaObject* S = nullptr, int Param1 = 0, int Param2 = 0) override;
  bool DeleteOk(TVelaObject*) override { return false; }
};

}  // namespace vela
