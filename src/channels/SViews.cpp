#include "channels/SViews.h"

namespace vela {

namespace {
TViewcollection* gViewCollection = nullptr;
}

TViewReceiver::~TViewReceiver() {
  if (gViewCollection) gViewCollection->RemoveView(this);
}

VELA_CLASS_IMPL(TNotifyobject, TSobject)
VELA_CLASS_IMPL(TViewcollection, TSCollection)

TViewcollection::TViewcollection(int ALimit, int ADelta) : TSCollection(ALimit, ADelta) {}

void TViewcollection::InsertView(TViewReceiver* W, std::initializer_list<uint32_t> Messages) {
  if (!W) return;
  for (uint32_t m : Messages) Insert(SNew<TNotifyobject>(W, m));
}

void TViewcollection::RemoveView(TViewReceiver* W) {
  if (!W) return;
  if (fSending > 0) {
    // The walk in progress holds indexes into the list: only silence the
    // registrations now and take them out when the walk is over.
    for (int i = 0; i < Count(); ++i)
      if (Item(i)->W == W) {
        Item(i)->W = nullptr;
        fPurgeDue = true;
      }
    return;
  }
  for (int i = Count() - 1; i >= 0; --i)
    if (Item(i)->W == W) AtFree(i);
}

void TViewcollection::Purge() {
  fPurgeDue = false;
  for (int i = Count() - 1; i >= 0; --i)
    if (!Item(i)->W) AtFree(i);
}

void TViewcollection::Sendtoall(uint32_t Mess, TSobject* From, int32_t P1, int32_t P2) {
  ++fSending;
  // Registrations added by a receiver during the walk hear the next broadcast.
  const int count = Count();
  for (int i = 0; i < count && i < Count(); ++i) {
    TNotifyobject* item = Item(i);
    if (item->Mess != Mess || !item->W) continue;
    TViewNotify notification{Mess, P1, P2, 0, From};
    try {
      item->W->ViewNotify(notification);
    } catch (...) {
      // One failing receiver does not keep the others from hearing it.
    }
  }
  if (--fSending == 0 && fPurgeDue) Purge();
}

TViewcollection* TheViewCollection() { return gViewCollection; }

TChanBroadcast& ChanBroadcastHook() {
  static TChanBroadcast hook;
  return hook;
}

void InitViewCollection() {
  if (gViewCollection) return;
  gViewCollection = SNew<TViewcollection>(256, 256);
  ChanBroadcastHook() = [](uint32_t Mess, TSobject* From, int32_t P1, int32_t P2) {
    if (gViewCollection) gViewCollection->Sendtoall(Mess, From, P1, P2);
  };
}

void DoneViewCollection() {
  ChanBroadcastHook() = nullptr;
  TViewcollection* coll = gViewCollection;
  gViewCollection = nullptr;
  FreeObj(coll);
}

}  // namespace vela
