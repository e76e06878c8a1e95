// The browser frame's message handling: framework notifications change the
// rows, status deliveries repaint the cells on screen.
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "framework/SConstants.h"
#include "framework/StatusList.h"
#include "framework/velaobject.h"
#include "platform/LogCategories.h"

namespace vela {

namespace {
// Every bit is set, so a repaint for a changed object covers any status or data kind its cells
// might read.
constexpr TStBits kAllStatus = TStBits::FromBits(0xFFFFFFFFu);
constexpr TDtBits kAllData = TDtBits::FromBits(0xFFFFFFFFu);
}  // namespace

void TVelaBrowser::Dispatch(TMessage& Message) {
  // Once teardown has begun, no message reaches the view or the model.
  if (fDestroying) return;
  // Deliveries of the status list name their real-time source.
  if (const void* source = StatusSourceOf(Message)) {
    // For a dirty delivery, WParam carries the changed status bits and LParam the changed data
    // bits, so only cells reading that source with those bits are repainted.
    if (Message.Msg == SOM_StatusDirty)
      fView->InvalidateSource(source, TStBits::FromBits(static_cast<uint32_t>(Message.WParam)),
                              TDtBits::FromBits(static_cast<uint32_t>(Message.LParam)));
    else if (Message.Msg == SOM_ToBeDeleted)
      fView->RegistryDirty();  // the list drops the registration itself
    return;
  }
  // Most messages carry the object in WParam; only the cases that use it read this value.
  auto* obj = reinterpret_cast<TVelaObject*>(Message.WParam);
  switch (Message.Msg) {
    case WM_BrowserSelection:
      // Only the query with WParam 1 is answered: fewer than two selected objects give 0,
      // otherwise Result holds a newly allocated copy of the selection.
      if (Message.WParam == 1) {
        const TObjectList selected = GetSelPArray();
        Message.Result = selected.size() < 2 ? 0 : reinterpret_cast<intptr_t>(new TObjectList(selected));
      }
      return;
    case SOM_SelectNewObject:
    // An exception while showing the object is traced and dropped, so dispatch always returns
    // normally.
    case WM_BrowserShowObject: try { ShowObject(obj);
      } catch (...) {
        TraceSwallowed(lcBrowser(), __func__);
      }
      return;
    case WM_BrowserIgnored: return;
    default: break;
  }
  // Numbers outside the framework range stop here, after the browser's own messages were handled
  // above.
  if (Message.Msg < SOM_FirstFramework || Message.Msg > SOM_LastFramework) return;
  if (StatusClosing()) return;  // the application is closing: nothing to show any more
  try {
    switch (Message.Msg) {
      case SOM_Inserted:
        // An insertion message names only the sub, so its owner is read from the object itself.
        if (obj) ObjectInserted(obj->SOwner(), obj);
        break;
      case SOM_Deleted: ObjectDeleted(obj); break;
      case SOM_ToBeDeleted: ObjectToBeDeleted(obj); break;
      case SOM_SubsDirty: SubsDirty(obj); break;
      case SOM_Exchanged: ObjectExchanged(obj, reinterpret_cast<TVelaObject*>(Message.LParam)); break;
      case SOM_DataChanged:
      case SOM_NameChanged:
      case SOM_StatusChanged:
      // Data, name and status changes and increments all repaint the object's cells and recheck
      // the rows.
      case SOM_DataInc: Invalidate(obj); break;
      case SOM_EndUpdateSubs: EndTreeUpdate(); break;
      case SOM_BeginUpdateSubs: BeginTreeUpdate(); break;
      default: break;  // every other framework number is swallowed
    }
  } catch (...) {
    TraceSwallowed(lcBrowser(), __func__);
  }
}

// Returns true with an invalid Row when Owner is the tree root in list view, meaning the top
// level; otherwise Row is the first made node showing Owner, and the result is false when there is
// none.
bool TVelaBrowser::OwnerRow(TVelaObject* Owner, QModelIndex& Row) const {
  Row = QModelIndex();
  if (!Owner) return false;
  if (AsListView() && Owner == RootObject()) return true;  // the tree root
  Row = SearchForNode(Owner);
  return Row.isValid();
}

void TVelaBrowser::Invalidate(TVelaObject* Obj) {
  // Should the change alter the row's field layout, the repaint notices it
  // and the registry follows.
  if (Obj) fView->InvalidateObject(Obj, kAllStatus, kAllData, false);
  RowsMayHaveChanged();
}

void TVelaBrowser::ObjectInserted(TVelaObject* Owner, TVelaObject* Sub) {
  bool visible = true;
  int check = 0;
  // OnAddnode may refuse the sub, and otherwise sets its visibility and check type.
  if (OnAddnode && !OnAddnode(Sub, visible, check)) return;
  QModelIndex row;
  // An owner without a made row may still show in a cell, so its cells are repainted instead.
  if (!OwnerRow(Owner, row)) {
    Invalidate(Owner);
    return;
  }
  fView->RegistryDirty();
  // An invalid row is the top level and counts as open; an open row receives the new node at once.
  const bool open = !row.isValid() || fView->isExpanded(row);
  if (open) {
    // A node that already shows Sub under this row is not added twice.
    if (fModel->FindChild(row, Sub).isValid()) return;
    // A sorted list takes the new row at its sorted place.
    const int position = SortedPosition(row, Sub, std::min(Owner->SIndexof(Sub), fModel->rowCount(row)));
    const QModelIndex node = fModel->InsertNode(row, position, Sub, visible, check);
    // The row is hidden when OnAddnode made it invisible or the row filter rejects it.
    if (!visible || !RowMatches(node)) fView->setRowHidden(node.row(), node.parent(), true);
    if (!fRowFilter.isEmpty()) ApplyRowFilter();
    if (row.isValid()) fView->ExpandRow(row);
    return;
  }
  const QModelIndex top = fView->RowAt(0);
  // A closed row is opened only with auto-expand on, or when it is the topmost row shown.
  if (fAutoExpand || row == top) {
    // A row that had nothing to show has no children to open yet: mark it first.
    fModel->SetHasChildren(row, true);
    fView->ExpandRow(row);  // makes the children from the objects
    return;
  }
  ++fView->UpdateVisibleCount;
  // A closed row that stays closed only refreshes its expander mark and re-reads its column set,
  // then repaints its band.
  fModel->SetHasChildren(row, fModel->HasSubs(Owner));
  fModel->SetOfRow(row, true);
  fView->viewport()->update(fView->RowBand(row));
  --fView->UpdateVisibleCount;
}

void TVelaBrowser::RemoveRow(const QModelIndex& Row) {
  if (!Row.isValid()) return;
  const QModelIndex current = fView->currentIndex();
  bool hadFocus = false;
  // Focus lies inside Row when the current index, or any of its ancestors, sits at Row's place.
  for (QModelIndex p = current; p.isValid(); p = p.parent())
    if (p.row() == Row.row() && p.parent() == Row.parent()) hadFocus = true;
  QPersistentModelIndex next;
  if (hadFocus) {
    // The focus goes to the next sibling, else the previous one, else the parent.
    const int column = current.column();
    QModelIndex candidate = Row.sibling(Row.row() + 1, 0);
    if (!candidate.isValid() && Row.row() > 0) candidate = Row.sibling(Row.row() - 1, 0);
    if (!candidate.isValid()) candidate = Row.parent();
    // The new focus keeps the current column; a persistent index follows the row shifts caused by
    // the removal.
    if (candidate.isValid()) next = candidate.sibling(candidate.row(), std::max(column, 0));
  }
  fModel->RemoveNode(Row);
  fView->RegistryDirty();
  if (hadFocus && next.isValid()) FocusNode(next);
}

void TVelaBrowser::ObjectDeleted(TVelaObject* Owner) {
  QModelIndex row;
  if (!OwnerRow(Owner, row)) {
    Invalidate(Owner);
    return;
  }
  TBrowserNode* node = row.isValid() ? fModel->NodeOf(row) : fModel->RootNode();
  if (!node) return;
  // Without made children, only the expander mark may need clearing once the owner has no subs
  // left.
  if (node->Children.empty()) {
    if (node->HasChildren && !fModel->HasSubs(Owner)) {
      fModel->SetHasChildren(row, false);
      fView->viewport()->update(fView->RowBand(row));
    }
    return;
  }
  // The removed object is gone: compare addresses only, never look into it.
  const std::vector<TVelaObject*> shown = fModel->SubsOf(Owner);
  for (const auto& child : node->Children) {
    if (std::find(shown.begin(), shown.end(), child->Obj) == shown.end()) {
      RemoveRow(fModel->IndexOf(child.get()));
      return;
    }
  }
}

void TVelaBrowser::ObjectToBeDeleted(TVelaObject* Obj) {
  if (!Obj) return;
  // Column sets remember objects, and these are dropped before Obj disappears.
  fModel->ColDefs().ForgetObjects();
  fView->RegistryDirty();
  TVelaObject* root = RootObject();
  // When HasOwner reports Obj above the root, the whole tree is emptied rather than trimmed row by
  // row.
  if (root && root->HasOwner(Obj)) {
    SetRootObject(nullptr);
    return;
  }
  bool found = false;
  // The search runs again after each removal because indexes shift, and Obj may be shown in more
  // than one row.
  for (QModelIndex row = SearchForNode(Obj); row.isValid(); row = SearchForNode(Obj)) {
    RemoveRow(row);
    found = true;
  }
  if (!found) Invalidate(Obj);
}

void TVelaBrowser::SubsDirty(TVelaObject* Obj) {
  QModelIndex row;
  if (!OwnerRow(Obj, row)) return;
  TVelaObject* selected = Selected();
  const bool remember = selected && (selected == Obj || selected->SOwner() == Obj);
  // The focused row's old height on screen is recorded so it can be restored after the rebuild.
  const int oldY = remember ? fView->RowBand(fView->currentIndex()).top() : 0;
  const bool wasOpen = !row.isValid() || fView->isExpanded(row);
  fModel->RemoveChildren(row);
  // The children are rebuilt from the current subs, all of them made at once.
  fModel->FillChildren(row, true);
  fView->RegistryDirty();
  if (remember) {
    if (row.isValid()) fView->ExpandRow(row);
    FocusObject(selected, false);
    // The focused row stays at the same height on screen.
    const QModelIndex current = fView->currentIndex();
    const int rowHeight = fView->RowBand(current).height();
    const int newY = fView->RowBand(current).top();
    if (rowHeight > 0 && newY != oldY) {
      QScrollBar* bar = fView->verticalScrollBar();
      // The scroll bar moves by whole rows: with the focused row moved from y 40 to y 100 and rows
      // 20 high, the value grows by 3.
      bar->setValue(bar->value() + (newY - oldY) / rowHeight);
    }
  } else if (row.isValid() && (wasOpen || Obj == RootObject())) {
    fView->ExpandRow(row);
  }
  if (fRowSort.Active) SortChildren(row);
  if (!fRowFilter.isEmpty()) ApplyRowFilter();
}

void TVelaBrowser::ObjectExchanged(TVelaObject* Old, TVelaObject* New) {
  if (!Old) return;
  fModel->ColDefs().ForgetObjects();
  fView->RegistryDirty();
  // Replacing the root (or an owner of it) re-roots the browser.
  TVelaObject* root = RootObject();
  if (root && root->HasOwner(Old)) {
    // If the root itself was exchanged, the new object becomes the root; if an owner of the root
    // was exchanged, the tree is emptied.
    SetRootObject(root == Old ? New : nullptr);
    return;
  }
  const QModelIndex row = SearchForNode(Old);
  if (!row.isValid()) return;
  const QPersistentModelIndex parent = row.parent();
  const int position = row.row();
  const QModelIndex current = fView->currentIndex();
  // Focus is restored only when it sat on the exchanged row itself, not on one of its descendants.
  const bool hadFocus = current.isValid() && current.row() == row.row() && current.parent() == row.parent();
  fModel->RemoveNode(row);
  if (!New) return;
  // The new object takes the old row's place; its children are only marked, not made.
  const QModelIndex node = fModel->InsertNode(parent, position, New);
  if (hadFocus) FocusNode(node);
}

void TVelaBrowser::BeginTreeUpdate() {
  // Calls nest: only the first begin turns painting off.
  if (fUpdateDepth++ == 0) fView->setUpdatesEnabled(false);
}

void TVelaBrowser::EndTreeUpdate() {
  if (fUpdateDepth == 0) return;  // an end without a begin changes nothing
  if (--fUpdateDepth == 0) {
    fView->setUpdatesEnabled(true);
    // The last end restores painting, marks the registry dirty and repaints the whole viewport.
    fView->RegistryDirty();
    fView->viewport()->update();
  }
}

}  // namespace vela
