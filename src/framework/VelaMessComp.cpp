/*
 * While listening, the component sits on the view list and routes each message by number. Data
 * changes and increments go straight to their events; other framework notifications go through
 * DispatchObjectMessage, which also follows MyObject through exchanges.
 */
#include "framework/VelaMessComp.h"

#include "framework/SConstants.h"
#include "framework/ViewList.h"

namespace vela {

TCustomVelaMess::TCustomVelaMess(QObject* AOwner) : QObject(AOwner) {}

// Unregisters so the view list does not keep this destroyed component.
TCustomVelaMess::~TCustomVelaMess() { SetListening(false); }

void TCustomVelaMess::SetListening(bool Value) {
  // Skipping an unchanged value keeps the component from being registered or unregistered twice.
  if (Value == fListening) return;
  fListening = Value;
  if (Value)
    RegisterView(this);
  else
    UnregisterView(this);
}

void TCustomVelaMess::Dispatch(TMessage& Message) {
  // A view's record: the object concerned in WParam, the notification's
  // second object (the replacement of an exchange) in LParam.
  auto* obj = reinterpret_cast<TVelaObject*>(Message.WParam);
  switch (Message.Msg) {
    case SOM_DataChanged:
      if (fOnDataChanged) fOnDataChanged(Message.Msg, obj);
      return;
    case SOM_DataInc:
      if (fOnDataInc) fOnDataInc(Message.Msg, obj);
      return;
    default:
      // Messages outside the framework range are ignored.
      if (Message.Msg >= SOM_FirstFramework && Message.Msg <= SOM_LastFramework)
        DispatchObjectMessage(Message.Msg, obj, reinterpret_cast<TVelaObject*>(Message.LParam));
      return;
  }
}

void TCustomVelaMess::DispatchObjectMessage(uint32_t Msg, TVelaObject* Obj, TVelaObject* Second) {
  auto call = [Msg, Obj](const TSM_DataChanged& Event) {
    if (Event) Event(Msg, Obj);
  };
  switch (Msg) {
    case SOM_Inserted: call(fOnIamInserted); return;
    case SOM_Deleted: call(fOnSobjDeleted); return;
    case SOM_ToBeDeleted: call(fOnSobjToBeDeleted); return;
    case SOM_NameChanged: call(fOnSObjNameChanged); return;
    case SOM_SubsDirty: call(fOnSobjSubsdirty); return;
    case SOM_StatusChanged: call(fOnSobjStatusChanged); return;
    case SOM_Exchanged:
      // The object concerned is the replaced one.
      call(fOnSObjExchanged);
      if (fOnExchangeObject) fOnExchangeObject(Second, Obj);
      // MyObject is set before OnSetNewObject runs, so its handler sees the replacement; 0 stands
      // in the message-number place.
      if (fMyObject && fMyObject == Obj) {
        SetMyObject(Second);
        if (fOnSetNewObject) fOnSetNewObject(0, Second);
      }
      return;
    default:
      // The catch-all hears only notifications about MyObject.
      if (fMyObject && Obj == fMyObject && fOnGeneralMessage) fOnGeneralMessage(Msg, Obj);
      return;
  }
}

}  // namespace vela
