// Drag and drop of DMX blocks: onto a block as its source reference, onto a
// sources object (or one of its references) as a further reference.
#include <vector>

#include "dmx/Connection.h"
#include "dmx/DmxBlock.h"
#include "dmx/DmxSources.h"
#include "framework/Drag.h"

namespace vela {

namespace {

// Null for a null object or one that is not a block, so callers test one pointer for both cases.
TDmxBlock* AsBlock(TVelaObject* Obj) {
  return Obj && Obj->InheritsFrom(TDmxBlock::StaticClass()) ? static_cast<TDmxBlock*>(Obj) : nullptr;
}

// The dragged objects: those of a collection, or the one object.
std::vector<TVelaObject*> DroppedObjects(TVelaObject* Dropped) {
  // Null members of a collection are skipped, so the result may be shorter than Subcount or empty.
  std::vector<TVelaObject*> objects;
  if (TSDdragCollection* coll = AsDragCollection(Dropped)) {
    for (int i = 0; i < coll->Subcount(); ++i)
      if (TVelaObject* o = coll->Sub(i)) objects.push_back(o);
  } else if (Dropped) {
    objects.push_back(Dropped);
  }
  return objects;
}

// A drop that was taken consumes a dragged collection.
void Consume(TVelaObject* Dropped) {
  // Only a collection is freed; a single dragged object is left alone.
  if (TSDdragCollection* coll = AsDragCollection(Dropped)) FreeObj(coll);
}

// The first dragged object, for the acceptance question.
TVelaObject* FirstDropped(TVelaObject* Fromobj) {
  // Only the first dragged object decides acceptance, so a collection that starts with a block is
  // accepted whatever else it holds.
  TSDdragCollection* coll = AsDragCollection(Fromobj);
  return coll ? coll->FirstSub() : Fromobj;
}

}  // namespace

// ---------------------------------------------------------------------------
// Blocks

TVelaObject* TDmxBlock::Acceptdrop(TVelaObject* Fromobj, TSDropkind& Dropkind, TSDropMode DropMode,
                                   Qt::KeyboardModifiers Shift) {
  TDmxBlock* other = AsBlock(FirstDropped(Fromobj));
  // Exactly one of the two must be an input block; two inputs, two outputs or the block dropped on
  // itself fall back to the base handling.
  if (other && other != this && other->IsInput() != IsInput()) {
    Dropkind = TSDropkind{DSD_Reference};
    return this;
  }
  return TVelanetObject::Acceptdrop(Fromobj, Dropkind, DropMode, Shift);
}

TVelaObject* TDmxBlock::Receivedrop(TVelaObject* Dropped, TVelaObject* DroppedAt, TSDropkinds DropKind,
                                    TSDropMode DropMode) {
  TDmxBlock* other = AsBlock(FirstDropped(Dropped));
  // The same test as Acceptdrop is made again, because the drop kind offered here need not have
  // come from this block's Acceptdrop.
  if (DropKind != DSD_Reference || !other || other == this || other->IsInput() == IsInput())
    return TVelanetObject::Receivedrop(Dropped, DroppedAt, DropKind, DropMode);
  // The input block always takes the reference, whichever of the two was dragged onto the other.
  TDmxBlock* input = IsInput() ? this : other;
  TDmxBlock* source = IsInput() ? other : this;
  // Only the first dragged block is linked; other members of a collection are ignored.
  TDeviceRef* ref = input->AddSourceByPath(source->Namepath());
  // The collection is consumed even when no reference was returned.
  Consume(Dropped);
  // The connection is told only when a reference came back and the input block's area has an
  // owning connection.
  if (TConnection* device = ref ? input->OwningConnection() : nullptr) device->SourceDropped(input);
  return ref;
}

// ---------------------------------------------------------------------------
// Sources

TVelaObject* TAcnDevs::Acceptdrop(TVelaObject* Fromobj, TSDropkind& Dropkind, TSDropMode DropMode,
                                  Qt::KeyboardModifiers Shift) {
  // Any block as first dragged object is offered as a further reference, including the sources'
  // own block; Receivedrop skips that one.
  if (AsBlock(FirstDropped(Fromobj))) {
    Dropkind = TSDropkind{DSD_AddRef};
    return this;
  }
  return TVelanetObject::Acceptdrop(Fromobj, Dropkind, DropMode, Shift);
}

TVelaObject* TAcnDevs::Receivedrop(TVelaObject* Dropped, TVelaObject* DroppedAt, TSDropkinds DropKind,
                                   TSDropMode DropMode) {
  TDmxBlock* owner = OwnerUniverse();
  // A sources object with no owning block, or a drop with no block first, goes to the base
  // handling.
  if (DropKind != DSD_AddRef || !owner || !AsBlock(FirstDropped(Dropped)))
    return TVelanetObject::Receivedrop(Dropped, DroppedAt, DropKind, DropMode);
  TVelaObject* result = nullptr;
  // Each dragged block other than the owner is added, and non-blocks are skipped; the result is
  // the reference for the last block added, or null if none was.
  for (TVelaObject* o : DroppedObjects(Dropped))
    if (TDmxBlock* block = AsBlock(o); block && block != owner) result = owner->AddDevRef(block);
  Consume(Dropped);
  return result;
}

TVelaObject* TDeviceRef::Receivedrop(TVelaObject* Dropped, TVelaObject* DroppedAt, TSDropkinds DropKind,
                                     TSDropMode DropMode) {
  TVelaObject* owner = SOwner();
  // A reference passes an add-reference drop to its sources object, so dropping onto a reference
  // adds to the same list.
  if (DropKind == DSD_AddRef && owner && owner->InheritsFrom(TAcnDevs::StaticClass()))
    return owner->Receivedrop(Dropped, DroppedAt, DropKind, DropMode);
  return TVelanetObject::Receivedrop(Dropped, DroppedAt, DropKind, DropMode);
}

}  // namespace vela
