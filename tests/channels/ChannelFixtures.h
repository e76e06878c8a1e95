#pragma once
// Shared helpers of the channel tests: a recording view receiver and stream
// helpers.
#include <gtest/gtest.h>

#include <QByteArray>
#include <vector>

#include "channels/ChanColl.h"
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

}  // namespace vela::testing
