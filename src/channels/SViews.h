#pragma once
// The view collection: the process-wide registry of channel views and frames
// and the notification numbers each of them wants. Channel collections
// broadcast level, joystick and focus news through it; a view hears only the
// numbers it registered for.
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "framework/sobjects.h"

namespace vela {

// Notification numbers of the channel views.
enum : uint32_t {
  // The command message a view forwards to its selection collection: a
  // TObjectMessage of kind VC_CommandKind with a command number and a value.
  VM_ChanCommand = 33877,
  // Active channel changed (sent by a host that announces it; Sender = the collection).
  VM_ActiveChanChanged = 34069,
  // A selection collection announces itself as the focused one (SetFocused).
  VM_CollFocused = 34070,
  // The joystick value changed or was reset; P1 = the new value (0 after a reset).
  VM_JoyLevel = 34071,
  // Levels of the selected channels changed.
  VM_LevelsChanged = 34072,
  // Selection changed, collection focused (sent by a host).
  VM_SelChanged = 34073,
  // Registered for by the channel view; nothing sends it.
  VM_ViewReserved = 34077,
  // Selection changed, collection not focused (sent by a host).
  VM_SelChangedUnfocused = 34080,
  // A view's mouse trap reports a movement to the view itself.
  VM_MouseTrapMove = 34169,
};
// Kind of a command message that carries a command.
constexpr uint16_t VC_CommandKind = 1;

// The record a view receives: number, two parameters, a result the sender
// does not set, and the object that sent it.
struct TViewNotify {
  uint32_t Msg = 0;
  int32_t P1 = 0;
  int32_t P2 = 0;
  int32_t Result = 0;
  TSobject* Sender = nullptr;
};

// A view or frame that hears notifications. Leaving the view collection is
// automatic when the receiver is destroyed.
class TViewReceiver {
 public:
  TViewReceiver() = default;
  TViewReceiver(const TViewReceiver&) = delete;
  TViewReceiver& operator=(const TViewReceiver&) = delete;
  virtual ~TViewReceiver();
  virtual void ViewNotify(TViewNotify& Notification) = 0;
};

// One registration: receiver W wants message Mess.
class TNotifyobject : public TSobject {
  VELA_CLASS(TNotifyobject, TSobject)
  TNotifyobject() = default;
  TNotifyobject(TViewReceiver* aW, uint32_t aMess) : W(aW), Mess(aMess) {}

  TViewReceiver* W = nullptr;
  uint32_t Mess = 0;
};

class TViewcollection : public TSCollection {
  VELA_CLASS(TViewcollection, TSCollection)
  explicit TViewcollection(int ALimit = 256, int ADelta = 256);

  TNotifyobject* Item(int Index) const { return static_cast<TNotifyobject*>(At(Index)); }

  // Appends one registration per message number.
  void InsertView(TViewReceiver* W, std::initializer_list<uint32_t> Messages);
  // Removes and frees every registration of W (also during a broadcast: W
  // hears nothing more from it).
  void RemoveView(TViewReceiver* W);
  // Delivers (Mess, P1, P2, From) to every receiver registered for Mess, in
  // list order. A receiver that raises does not stop the broadcast.
  void Sendtoall(uint32_t Mess, TSobject* From, int32_t P1, int32_t P2);

 private:
  // Registrations removed during a broadcast are freed when it ends.
  void Purge();
  int fSending = 0;
  bool fPurgeDue = false;
};

// The one view collection of the process, or null before InitViewCollection.
TViewcollection* TheViewCollection();
// Creates the view collection (limit 256, delta 256) and points the channel
// broadcast hook at its Sendtoall; nothing when it exists.
void InitViewCollection();
// Frees the view collection and clears the hook.
void DoneViewCollection();

// The process-wide broadcast of the channel collections: (message, sender,
// first parameter, second parameter). Collections call it only when set.
using TChanBroadcast = std::function<void(uint32_t Mess, TSobject* From, int32_t P1, int32_t P2)>;
TChanBroadcast& ChanBroadcastHook();

}  // namespace vela
