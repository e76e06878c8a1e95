#pragma once
// The object message component: a non-visual part a form or frame owns to
// hear the object tree's notifications without being a view itself. Once any
// of its events is assigned it joins the view list and turns each object
// notification into a call of the matching event. It also follows one object
// of interest (MyObject): other notifications about that object go to one
// catch-all event, and when that object is replaced the component follows the
// replacement.
//
// The events hear every object's notifications, not only those of MyObject;
// a handler filters what it wants.
#include <QObject>
#include <cstdint>
#include <functional>

#include "platform/Messages.h"

namespace vela {

class TVelaObject;

// (message number, object concerned)
using TSM_DataChanged = std::function<void(uint32_t Amess, TVelaObject* RefPtr)>;
// (replacement, replaced object)
using TSM_ObjExchanged = std::function<void(TVelaObject* aNew, TVelaObject* aOld)>;

class TCustomVelaMess : public QObject, public TMessageReceiver {
 public:
  explicit TCustomVelaMess(QObject* AOwner = nullptr);
  ~TCustomVelaMess() override;

  // ---- events; assigning any but OnSetNewObject a handler starts listening,
  // an empty handler does not stop it
  const TSM_DataChanged& OnSetNewObject() const { return fOnSetNewObject; }
  void SetOnSetNewObject(TSM_DataChanged Handler) { fOnSetNewObject = std::move(Handler); }
  const TSM_DataChanged& OnIamInserted() const { return fOnIamInserted; }
  void SetOnIamInserted(TSM_DataChanged Handler) { Assign(fOnIamInserted, std::move(Handler)); }
  const TSM_DataChanged& OnSobjDeleted() const { return fOnSobjDeleted; }
  void SetOnSobjDeleted(TSM_DataChanged Handler) { Assign(fOnSobjDeleted, std::move(Handler)); }
  const TSM_DataChanged& OnDataChanged() const { return fOnDataChanged; }
  void SetOnDataChanged(TSM_DataChanged Handler) { Assign(fOnDataChanged, std::move(Handler)); }
  const TSM_DataChanged& OnSobjToBeDeleted() const { return fOnSobjToBeDeleted; }
  void SetOnSobjToBeDeleted(TSM_DataChanged Handler) { Assign(fOnSobjToBeDeleted, std::move(Handler)); }
  const TSM_DataChanged& OnSObjNameChanged() const { return fOnSObjNameChanged; }
  void SetOnSObjNameChanged(TSM_DataChanged Handler) { Assign(fOnSObjNameChanged, std::move(Handler)); }
  const TSM_DataChanged& OnSobjSubsdirty() const { return fOnSobjSubsdirty; }
  void SetOnSobjSubsdirty(TSM_DataChanged Handler) { Assign(fOnSobjSubsdirty, std::move(Handler)); }
  const TSM_DataChanged& OnSObjExchanged() const { return fOnSObjExchanged; }
  void SetOnSObjExchanged(TSM_DataChanged Handler) { Assign(fOnSObjExchanged, std::move(Handler)); }
  const TSM_DataChanged& OnSobjStatusChanged() const { return fOnSobjStatusChanged; }
  void SetOnSobjStatusChanged(TSM_DataChanged Handler) { Assign(fOnSobjStatusChanged, std::move(Handler)); }
  const TSM_ObjExchanged& OnExchangeObject() const { return fOnExchangeObject; }
  void SetOnExchangeObject(TSM_ObjExchanged Handler) { Assign(fOnExchangeObject, std::move(Handler)); }
  const TSM_DataChanged& OnGeneralMessage() const { return fOnGeneralMessage; }
  void SetOnGeneralMessage(TSM_DataChanged Handler) { Assign(fOnGeneralMessage, std::move(Handler)); }
  const TSM_DataChanged& OnDataInc() const { return fOnDataInc; }
  void SetOnDataInc(TSM_DataChanged Handler) { Assign(fOnDataInc, std::move(Handler)); }

  // ---- the object of interest (not owned)
  TVelaObject* MyObject() const { return fMyObject; }
  virtual void SetMyObject(TVelaObject* Value) { fMyObject = Value; }

  // ---- registration with the view list
  bool Listening() const { return fListening; }
  void SetListening(bool Value);

  void Dispatch(TMessage& Message) override;

 private:
  template <class Handler>
  void Assign(Handler& Slot, Handler Value) {
    Slot = std::move(Value);
    if (Slot) SetListening(true);
  }
  // The notifications other than data changes and increments.
  void DispatchObjectMessage(uint32_t Msg, TVelaObject* Obj, TVelaObject* Second);

  TSM_DataChanged fOnSetNewObject;
  TSM_DataChanged fOnIamInserted;
  TSM_DataChanged fOnSobjDeleted;
  TSM_DataChanged fOnDataChanged;
  TSM_DataChanged fOnSobjToBeDeleted;
  TSM_DataChanged fOnSObjNameChanged;
  TSM_DataChanged fOnSobjSubsdirty;
  TSM_DataChanged fOnSObjExchanged;
  TSM_DataChanged fOnSobjStatusChanged;
  TSM_ObjExchanged fOnExchangeObject;
  TSM_DataChanged fOnGeneralMessage;
  TSM_DataChanged fOnDataInc;
  TVelaObject* fMyObject = nullptr;
  bool fListening = false;
};

// The published component: the same parts, all events open to the host.
class TVelaMess : public TCustomVelaMess {
 public:
  using TCustomVelaMess::TCustomVelaMess;
};

}  // namespace vela
