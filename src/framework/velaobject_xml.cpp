// Key-value storage form of a subtree.
#include "framework/velaobject.h"
#include "platform/Storage.h"

namespace vela {

// The folder name is the type number, '#', then the owner index; type 803 at index 2 gives
// "803#2", so subs of one type each get their own folder.
QString TVelaObject::XmlPath() { return QString::number(Objtype()) + '#' + QString::number(OwnerIndex()); }

void TVelaObject::StoreToXml(TVelaStorage& Storage) {
  const QString saved = Storage.CurrentPath();
  const QString path = TVelaStorage::JoinPath(saved, XmlPath());
  // Clearing the folder first drops the values and sub folders of an earlier store, so subs
  // removed since then are not loaded back.
  Storage.DeleteFolder(path);
  Storage.SetCurrentPath(path);
  StoreDataToXml(Storage);
  // Each sub stores itself in a folder below this one; null subs are skipped.
  for (int i = 0; i < Subcount(); ++i)
    if (TVelaObject* s = Sub(i)) s->StoreToXml(Storage);
  // Back to the caller's folder, so the next sibling is stored beside this one and not inside it.
  Storage.SetCurrentPath(saved);
}

void TVelaObject::StoreDataToXml(TVelaStorage& Storage) {
  // LoadSubsFromXml reads this type number to pick the class it creates.
  Storage.WriteInteger(QStringLiteral("SClass"), static_cast<int>(Objtype()));
  // An object without a name of its own deletes the value, so a name from an earlier store is not
  // read back.
  if (NameAssigned())
    Storage.WriteString(QStringLiteral("Name"), fName);
  else
    Storage.DeleteValue(QStringLiteral("Name"));
}

void TVelaObject::LoadDataFromXml(TVelaStorage& Storage) {
  // Always applied: a folder stored without a name (the object had none of
  // its own) gives the loaded object none either.
  SetName(Storage.ReadString(QStringLiteral("Name"), QString()));
}

void TVelaObject::LoadFromXml(TVelaStorage& Storage, bool LoadSubs, bool Recursive) {
  LoadDataFromXml(Storage);
  if (LoadSubs) LoadSubsFromXml(Storage, Recursive);
}

void TVelaObject::LoadSubsFromXml(TVelaStorage& Storage, bool Recursive) {
  const QString saved = Storage.CurrentPath();
  // With no folder there are no subs to load.
  if (!Storage.FolderExists(saved)) return;
  for (const QString& folder : Storage.SubFolders(saved)) {
    const QString path = TVelaStorage::JoinPath(saved, folder);
    const int sclass = Storage.ReadInteger(path, QStringLiteral("SClass"), 0);
    TVelaObject* obj = XmlCreateOfType(static_cast<uint32_t>(sclass));
    // A folder whose type number gives no creatable class is skipped.
    if (!obj) continue;
    Storage.SetCurrentPath(path);
    try {
      // Recursive is passed for both flags, so with false only the data of the direct subs is
      // loaded.
      obj->LoadFromXml(Storage, Recursive, Recursive);
    } catch (...) {
      // The folder is restored before rethrowing, and the object, which was never inserted, is
      // freed.
      Storage.SetCurrentPath(saved);
      FreeObj(obj);
      throw;
    }
    Storage.SetCurrentPath(saved);
    // An object the insert refuses, or one not found among the subs afterwards, is freed;
    // otherwise the sub list holds it.
    if (!SilentSimpleInsert(obj, -1) || !fSubs || fSubs->ScanIndexOf(obj) < 0) FreeObj(obj);
  }
}

bool& XmlCreatePending() {
  // One flag per thread, so a construction on another thread is not marked.
  thread_local bool pending = false;
  return pending;
}

TVelaObject* XmlCreateOfType(uint32_t id) {
  TSobjectClass cls = GetClassOfType(id);
  // No object for an unknown type, a class without a factory, or one outside TVelaObject.
  if (!cls || !cls->Create || !cls->InheritsFrom(TVelaObject::StaticClass())) return nullptr;
  // The first object constructed from here on is marked VS_XmlCreating for
  // the duration of its construction.
  XmlCreatePending() = true;
  TSobject* obj = cls->Create();
  XmlCreatePending() = false;
  auto* vobj = static_cast<TVelaObject*>(obj);
  // VS_XmlCreating is taken out of the new object's flags once it is constructed.
  if (vobj) vobj->SetStatusFlags(vobj->StatusFlags() - VS_XmlCreating);
  return vobj;
}

}  // namespace vela
