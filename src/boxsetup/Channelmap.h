#pragma once
// TOutputform: the output map, a window of its own that shows the live DMX
// levels of a device's DMX area or of one DMX block as a grid of channel
// cells. It monitors, it does not edit: its channel view frame stays in
// output-only mode. The object menus open it: "Show Output" (a connection's
// in area), "Show Input" (its out area) and "Show Block content" (one block;
// a window already open on the block comes to the front).
#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "dmx/ObjRef.h"

namespace vela {

class TVelaChanFrame;
class TVelaObject;

class TOutputform : public QWidget {
  Q_OBJECT

 public:
  // A window without a parent (not owned by the main window) that frees
  // itself when closed. AsOutput: the data shown goes to the device.
  TOutputform(QObject* AOwner, bool AsOutput, TVelaObject* ASource);
  ~TOutputform() override;

  TVelaChanFrame* TChanFrame1 = nullptr;
  // A level buffer for the frame; none in this program (the levels come
  // from the frame's level events).
  uint8_t* Outbuf = nullptr;

  TVelaObject* Source() const { return FSource.Get(); }
  // A DMX area shows whole (with "All" and its blocks to choose from); a DMX
  // block shows alone. Anything else, none, or the same source changes
  // nothing.
  void SetSource(TVelaObject* Value);
  uint16_t Bufsize() const { return FBufsize; }
  // The frame's channel count; 0 shows "No Input" instead of the view.
  void SetBufsize(uint16_t Value);
  bool AsOutput() const { return fAsOutput; }

  // "From <device> to <program>" for data that comes from the device,
  // "From <program> to <device>" otherwise; the device is the first name on
  // the way up from the shown area.
  void UpdateCaption();

  // The open output map on Block, or null.
  static TOutputform* FindOutputForm(TVelaObject* Block);

 protected:
  // Drags over the view: only a DMX block is accepted; dropping it does
  // nothing.
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  TObjRef<TVelaObject> FSource;
  uint16_t FBufsize = 0;
  bool fAsOutput = false;
  // Closed, waiting to be freed: no longer the window of its block.
  bool fClosed = false;
};

// The framework's output map hook: "Show Output" and "Show Input" open a new
// window; "Show Block content" brings up the window open on the block or
// opens one.
void InstallOutputMapHook();
void UninstallOutputMapHook();
// Closes every open output map (the program is ending).
void CloseOutputForms();

}  // namespace vela
