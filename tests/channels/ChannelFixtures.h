#pragma once
// Shared helpers of the channel tests: a recording view receiver, stream
// helpers, and a layout view that draws into a QImage and counts what it is
// asked to do.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <vector>

#include "channels/ChanColl.h"
#include "channels/DevLayout.h"
#include "channels/LayoutView.h"
#include "channels/SViews.h"
#include "framework/sobjects.h"
#include "framework/sstreams.h"

namespace vela::testing {

// Frees a framework object at the end of a scope.
template <class T>
using Owned = TSOwned<T>;

// Creates the view collection for one test and frees it afterwards.
struct ViewCollectionScope {
  ViewCollectionScope() { InitViewCollection(); }
  ~ViewCollectionScope() { DoneViewCollection(); }
};

// Remembers every notification it hears.
class TRecordingReceiver : public TViewReceiver {
 public:
  void ViewNotify(TViewNotify& N) override { Heard.push_back(N); }
  std::vector<uint32_t> Numbers() const;
  std::vector<TViewNotify> Heard;
};

// Bytes of Obj written with Put in mode W_ToFile (or Mode), EV_6.
QByteArray PutBytes(TSobject* Obj, TRWMode Mode = W_ToFile);
// Reads one object with Get from Bytes (R_FromFile unless Mode says else).
TSobject* GetObject(const QByteArray& Bytes, TRWMode Mode = R_FromFile);

// Little-endian pieces for streams written out by hand.
QByteArray LE16(uint16_t v);
QByteArray LE32(uint32_t v);

// A channel view stand-in: fixed scroll offset, size and cell size, a
// 32-bit bitmap, and counters of what the layouts ask of it.
class TTestView : public TLayoutView {
 public:
  explicit TTestView(QSize Client = QSize(400, 300));
  ~TTestView() override;

  QPoint Delta() const override { return delta; }
  QSize ClientSize() const override { return client; }
  QSize Chansize() const override { return chansize; }
  QColor ChBackColor() const override { return background; }
  QImage* Bitmap() override { return &bitmap; }
  TActiveColl* Activechans() const override { return selection; }
  TVChannelcoll* CurrentChannels() const override { return layout; }
  // Cells are filled with cellColor (so that redraws can be seen).
  void DrawChannelCell(TVChannel& Cell) override;
  void DrawChannelLevel(TVChannel& Cell) override { levelsDrawn.push_back(Cell.Channel()); }
  void InvalidateControl() override { ++invalidations; }
  void Updateall() override { ++updatealls; }

  QPoint delta;
  QSize client;
  QSize chansize{40, 50};
  QColor background{0, 0, 0};
  QColor cellColor{0, 0, 255};
  QImage bitmap;
  TActiveColl* selection;
  TVChannelcoll* layout;  // a user layout with a number index, shown by this view
  int invalidations = 0;
  int updatealls = 0;
  std::vector<uint16_t> cellsDrawn;
  std::vector<uint16_t> levelsDrawn;
};

}  // namespace vela::testing
