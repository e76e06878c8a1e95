/*
 * A root object that lists other objects as its subs without being meant to own them. Show adds
 * each object once, and RQ answers 1 to the delete-denied and insert-denied queries.
 */
#include "app/ExplorerRoot.h"

#include "framework/sobjects.h"

namespace vela {

VELA_CLASS_IMPL(TExplorerRoot, TVelaObject)

TExplorerRoot::TExplorerRoot() {
  CreateStdSubs();
  Subobjects()->SetNotFreeAllOnDestroy(true);
}

TExplorerRoot* TExplorerRoot::Create() {
  auto* root = SNew<TExplorerRoot>();
  root->SetName(RootName());
  return root;
}

void TExplorerRoot::Show(TVelaObject* Obj) {
  // A null object is ignored, and InsertIfNot keeps repeated Show calls from listing an object
  // twice.
  if (Obj) Subobjects()->InsertIfNot(Obj);
}

int32_t TExplorerRoot::RQ(TRQ ARQ, TVelaObject* S, int Param1, int Param2) {
  if (ARQ == RQ_DeleteDenied || ARQ == RQ_InsertDenied) return 1;
  return TVelaObject::RQ(ARQ, S, Param1, Param2);
}

}  // namespace vela
