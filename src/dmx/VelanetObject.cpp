/*
 * Keeps the process-wide list of network objects and gives every network object its base
 * behaviour: handing calls to the nearest network owner, reading record streams into objects below
 * an owner, storing settings after a sub is inserted or deleted, and routing the periodic message
 * to PeriodicStep. ReadRecords is the shared walk behind HandleDataStream and HandleStatusStream.
 * Each record names an owner type and a server id, FindBelow finds the object, and that object
 * reads its own data or status from the same reader.
 */
#include "dmx/VelanetObject.h"

#include <algorithm>

#include "framework/sstreams.h"

namespace vela {

namespace {
// A function-local static exists before the first constructor pushes into it, whatever the order
// in which static objects are set up.
std::vector<TVelanetObject*>& NetObjects() {
  static std::vector<TVelanetObject*> list;
  return list;
}

// The object with net id Id strictly below Owner.
TVelaObject* FindBelow(TVelaObject* Owner, uint32_t Id) {
  // Without an owner, or with id 0, nothing is searched.
  if (!Owner || Id == 0) return nullptr;
  TVelaObject* found = nullptr;
  Owner->ScanSubs([&](TVelaObject* o) { return o->NetId() == Id ? (found = o, true) : false; },
                  TSlSet{SLev_1, Slev_all}, true);
  return found;
}
}  // namespace

const std::vector<TVelanetObject*>& VelanetObjects() { return NetObjects(); }

VELA_CLASS_IMPL(TVelanetObject, TRealTime)

TVelanetObject::TVelanetObject() { NetObjects().push_back(this); }

// std::erase removes every entry equal to this, so a destroyed object is never left in
// VelanetObjects.
TVelanetObject::~TVelanetObject() { std::erase(NetObjects(), this); }

intptr_t TVelanetObject::PassToNetOwner(uint32_t Call, intptr_t Param1, intptr_t Param2) {
  // Walks up the owner chain and stops at the first network object; that object's own
  // PassToNetOwner decides from there, so the call climbs until some override answers or the top
  // returns 0.
  for (TVelaObject* o = SOwner(); o; o = o->SOwner())
    if (o->InheritsFrom(TVelanetObject::StaticClass()))
      return static_cast<TVelanetObject*>(o)->PassToNetOwner(Call, Param1, Param2);
  return 0;
}

void TVelanetObject::HandleDataStream(QIODevice& Stream, int) { ReadRecords(Stream, false); }

void TVelanetObject::HandleStatusStream(QIODevice& Stream, int) { ReadRecords(Stream, true); }

void TVelanetObject::StatusRecordRead(TVelaObject*) {}

bool TVelanetObject::AddToStatusBroadcast(std::span<uint8_t>, int&) { return true; }

int TVelanetObject::ReadFromStatusBroadcast(std::span<const uint8_t>, int&) { return 0; }

void TVelanetObject::ReadRecords(QIODevice& Stream, bool Status) {
  // A record is only started while at least its 16 header bytes remain.
  constexpr int kHeader = 16;
  TSReader reader(&Stream, Status ? 1024 : 4096, Status ? R_Status : R_Data, EV_6);
  reader.KeepStream = true;
  reader.UseNetid = true;
  reader.SetServerObject(this);
  const qint64 size = reader.Size();
  while (reader.BytesLeft() >= kHeader) {
    const qint64 here = reader.Position();
    const qint64 next = reader.ReadInteger();
    const uint32_t ownerType = reader.ReadDWord();
    reader.ReadDWord();
    const uint32_t serverId = reader.ReadDWord();
    TVelaObject* owner = FindOwnerType(static_cast<int>(ownerType));
    TVelaObject* obj = FindBelow(owner, serverId);
    bool read = false;
    // An unknown owner type or server id leaves read false, so the record is skipped by its next
    // position.
    if (obj) {
      try {
        if (Status) {
          obj->LoadStatus(reader);
          StatusRecordRead(obj);
          // The object is marked changed only when its real-time object holds dirty status data.
          if (TVelaObject* rt = obj->GetSRtl(); rt && !static_cast<TRealTime*>(rt)->DirtyStatusData().Empty())
            obj->SetStatusChanged();
        } else {
          obj->Loaddata(reader);
          obj->SetDataChanged(FK_Undefined, 0, false);
        }
        read = true;
      } catch (const EStreamReadError&) {
        // A record whose next position is not positive cannot be skipped, so a read error there
        // ends the walk.
        if (next <= 0) break;
      }
    }
    // Records are found by their next position, never by what a record's
    // reader consumed; a position that does not move forward ends the walk.
    if (next <= here || next > size) break;
    // Example: a record at 100 with next 180 that was read up to 170 jumps to 180; a record that
    // was not read jumps there too.
    if (!read || next > reader.Position()) reader.SetPosition(next);
  }
}

void TVelanetObject::AfterInsert(TVelaObject* Obj) {
  TRealTime::AfterInsert(Obj);
  // Every insert or delete of a sub stores the settings; StoreSettings is empty in this base.
  StoreSettings();
}

void TVelanetObject::PostDelete(TVelaObject* Obj) {
  TRealTime::PostDelete(Obj);
  StoreSettings();
}

void TVelanetObject::Dispatch(TMessage& Message) {
  if (Message.Msg == VM_Periodic) {
    // VM_Periodic is taken here and never reaches TRealTime::Dispatch.
    PeriodicStep();
    return;
  }
  TRealTime::Dispatch(Message);
}

void TVelanetObject::DispatchObject(TObjectMessage& Message) {
  TMessage m;
  m.Msg = Message.Msg;
  // Example: Kind 1002 with Command 3 gives 1002 + 3 * 65536 = 197610.
  m.WParam = static_cast<intptr_t>(Message.Kind) | (static_cast<intptr_t>(Message.Command) << 16);
  m.LParam = Message.Value;
  Dispatch(m);
}

}  // namespace vela
