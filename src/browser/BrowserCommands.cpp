// The browser frame's commands on rows and cells: activating a cell by its
// field kind, the in-place editor, writing values to one or every selected
// row, delete, insert and add, the object menus of the tree, dragging and
// dropping objects with the drop menu, and Explore.
#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "browser/ControlMenus.h"
#include "browser/InpBox.h"
#include "browser/InpEntry.h"
#include "browser/MessageBoxes.h"
#include "framework/Drag.h"
#include "framework/FieldValues.h"
#include "framework/FrameworkHooks.h"
#include "framework/ObjectMenus.h"
#include "framework/velaobject.h"
#include "platform/LogCategories.h"

namespace vela {

// Hands out one shared, initially empty hook that callers may assign. ExploreClick tries it before
// the framework's object window, so setting it takes over Explore for every browser.
std::function<void(TVelaObject* Obj)>& ExploreHook() {
  static std::function<void(TVelaObject*)> hook;
  return hook;
}

namespace {

// What activating a cell does, by the cell's field kind.
enum class TCellAction : uint8_t {
  None,
  Command,
  Level,
  Text,
  Number,
  Date,
  PercentWord,
  Time,
  Choice,
  Bool,
  Bits,
  Ident
};

// Kinds not listed map to None, so activating such a cell does nothing. FK_Single and
// FK_CalibrateValue count as numbers. FK_TimeDate and FK_Pros1000 share the Time handling.
TCellAction CellActionOf(TSFieldKind Kind) {
  switch (Kind) {
    case FK_Special:
    case FK_Status: return TCellAction::Command;
    case FK_ChanLevel: return TCellAction::Level;
    case FK_Text: return TCellAction::Text;
    case FK_Byte:
    case FK_Word:
    case FK_SmallInt:
    case FK_Integer:
    case FK_LongWord:
    case FK_Single:
    case FK_CalibrateValue:
    case FK_ShortInt: return TCellAction::Number;
    case FK_Date: return TCellAction::Date;
    case FK_ProsWord: return TCellAction::PercentWord;
    case FK_TimeDate:
    case FK_Pros1000: return TCellAction::Time;
    case FK_WordKind:
    case FK_ByteKind:
    case FK_IntegerKind:
    case FK_PackedPalettes: return TCellAction::Choice;
    case FK_Bool: return TCellAction::Bool;
    case Fk_LongBits:
    case FK_ByteBits:
    case FK_WordBits: return TCellAction::Bits;
    case FK_Int64:
    case FK_UniqueId: return TCellAction::Ident;
    default: return TCellAction::None;
  }
}

// A percent entry (0..100) as a level 0..255, rounded to nearest.
int32_t PercentToLevel(int32_t Percent) { return static_cast<int32_t>(std::lround(Percent * 255.0 / 100.0)); }

// The part of a value that is copied for every selected row: the kinds of
// fixed small size are copied, any other value is passed as it is.
size_t CopiedSize(TSFieldKind Kind) {
  // For example, FK_Word copies 2 bytes into the shared buffer. FK_Text gives 0, so the caller's
  // own pointer is handed to every row.
  switch (Kind) {
    case FK_Byte:
    case FK_ByteKind: return 1;
    case FK_Word:
    case FK_WordKind: return 2;
    case FK_Integer:
    case FK_IntegerKind: return 4;
    default: return 0;
  }
}

// Where the mouse is on a row: its upper and lower quarter are above and below.
TDmode DropModeAt(const QRect& Band, int Y) {
  // Example: a band with top 100 and height 20 has quarter 5 and QRect bottom 119. Y 100..104 is
  // above, 115..119 is below, and 105..114 is on the node. A band under 4 pixels high has quarter
  // 0, so every Y inside it is on the node.
  if (Band.height() <= 0) return dmNowhere;
  const int quarter = Band.height() / 4;
  if (Y < Band.top() + quarter) return dmAbove;
  if (Y > Band.bottom() - quarter) return dmBelow;
  return dmOnNode;
}

// A null object reads as an empty string, so the drop menu captions are still built.
QString TextOf(TVelaObject* Obj) { return Obj ? Obj->FF(FK_Text, 0, 0, 0) : QString(); }

template <class F>
void Guarded(F&& Body) {
  // Only std::exception and its subclasses are caught and traced here. Any other exception thrown
  // by Body goes on to the caller.
  try {
    Body();
  } catch (const std::exception&) {
    TraceSwallowed(lcBrowser(), __func__);
    // An object refused the command in its own way; the command ends.
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Cells

TColumnDef* TVelaBrowser::CellDefOf(const QModelIndex& Row, int Column, bool Force) const {
  // Needs a valid node and a non-negative column. The lookup uses the node's stored row and object
  // rather than the index's row, and Force is passed on unchanged.
  TBrowserNode* node = fModel->NodeOf(Row);
  if (!node || Column < 0) return nullptr;
  return fModel->ColDefs().ColumnDef(static_cast<uint32_t>(node->Row), node->Obj, Force, Column);
}

TColumnDef* TVelaBrowser::FocusedCellDef(bool Force) const {
  const QModelIndex current = fView->currentIndex();
  return current.isValid() ? CellDefOf(current, current.column(), Force) : nullptr;
}

TVelaObject* TVelaBrowser::CellTarget(const TLParam& Param) const {
  // A column whose properties name a part acts on that part's MySelf(). Otherwise it acts on the
  // selected object.
  return Param.Part ? Param.Part->MySelf() : Selected();
}

std::vector<QModelIndex> TVelaBrowser::SelectedRows() const {
  // Walks the model rather than the view, so selected rows under collapsed parents are included.
  // Each entry is the column-0 index of its row. The result is empty when the view has no
  // selection model.
  std::vector<QModelIndex> out;
  QItemSelectionModel* sel = fView->selectionModel();
  if (!sel) return out;
  // Tree order: depth first over the rows that exist.
  std::vector<QModelIndex> stack;
  // Pushing in reverse makes row 0 pop first, which keeps the output in top-to-bottom tree order.
  for (int r = fModel->rowCount() - 1; r >= 0; --r) stack.push_back(fModel->index(r, 0));
  while (!stack.empty()) {
    const QModelIndex idx = stack.back();
    stack.pop_back();
    // Children are visited whether or not their parent row is selected.
    if (sel->isRowSelected(idx.row(), idx.parent())) out.push_back(idx);
    for (int r = fModel->rowCount(idx) - 1; r >= 0; --r) stack.push_back(fModel->index(r, 0, idx));
  }
  return out;
}

void TVelaBrowser::ActivateCell(int Key, Qt::KeyboardModifiers Shift) {
  const QModelIndex current = fView->currentIndex();
  if (!current.isValid()) return;
  const TColumnDef* def = CellDefOf(current, current.column(), true);
  if (!def) return;
  const TLParam p = def->CProps;  // the set may be re-filled by what follows
  Guarded([&] {
    TVelaObject* target = CellTarget(p);
    bool allow = true;
    // OnEdit can veto the activation by clearing allow. It sees the target even when that target
    // is null.
    if (OnEdit) OnEdit(this, allow, target, p.FK, p.ID, Shift);
    // A cell whose properties name no part does nothing, even though CellTarget would fall back to
    // the selected object.
    if (!allow || !p.Part || !target) return;
    // Key is 0 for a double click. The editor then opens with a null initial character instead of
    // a typed one.
    const QChar key = Key > 0 ? QChar(Key) : QChar();
    const TLpEditModes modes = p.LPEditMode;
    switch (CellActionOf(p.FK)) {
      case TCellAction::None: break;
      case TCellAction::Command:
        if (modes.Has(LPE_UserSet)) p.Part->DoSetField(true, p.FK, p.ID);  // the object runs the field
        break;
      case TCellAction::Level:
        if (modes.Has(LPE_InpBox)) PercentEntry(p);
        break;
      case TCellAction::Number:
        // A non-zero bit offset turns a number cell into a bit toggle, and no typed entry is read.
        if (p.BitOffset > 0)
          p.Part->ToggleBit(true, p.FK, p.ID, p.BitOffset);
        else if (modes.Has(LE_DirectInput) && InpEntryReady(false))
          DirectNumberEntry(p);
        else
          OpenCellEditor(key);
        break;
      case TCellAction::PercentWord:
      case TCellAction::Time:
        // A pending typed entry is converted and written at once. If the conversion fails, nothing
        // is written and no editor opens.
        if (InpEntryReady(false)) {
          uint8_t data[kMaxFieldData] = {};
          if (InputEntryToField(p.FK, data, true)) WriteCell(data);
        } else {
          OpenCellEditor(key);
        }
        break;
      case TCellAction::Text:
      case TCellAction::Date:
      case TCellAction::Choice:
      case TCellAction::Bits: OpenCellEditor(key); break;
      case TCellAction::Bool: {
        // The new value is the inverse of the target's: a stored 0 gives true. With several rows
        // selected, that one value goes to all of them, so rows that differed end up equal rather
        // than each flipping.
        bool value = target->FN(FK_Bool, p.ID, 0, 0) == 0;
        if (SelectedRows().size() > 1)
          WriteToSelected(FK_Bool, p.ID, &value);
        else if (OnSetField)
          OnSetField(this, target, p.FK, p.ID, &value);
        else
          target->ToggleBool(true, p.ID);
        break;
      }
      case TCellAction::Ident:
        // Pick-mode identity cells are not set by activation. Only user-set ones are.
        if (!modes.Has(LPE_Pick) && modes.Has(LPE_UserSet)) p.Part->DoSetField(true, p.FK, p.ID);
        break;
    }
  });
}

void TVelaBrowser::PercentEntry(const TLParam& Param) {
  // Without a pending typed entry nothing happens.
  if (!InpEntryReady(false)) return;
  const int32_t entry = InpEntryTall(true);
  // Entries above 100 are dropped without a write.
  if (entry > 100) return;
  uint8_t data[kMaxFieldData] = {};
  // Example: 50 gives 127.5, which rounds to 128. The level fills the first four bytes of the
  // buffer.
  const int32_t level = PercentToLevel(entry);
  std::memcpy(data, &level, sizeof(level));
  const std::vector<QModelIndex> rows = SelectedRows();
  // With fewer than two selected rows, only the cell's target is written, even when no row is
  // selected.
  if (rows.size() < 2) {
    if (TVelaObject* target = CellTarget(Param)) target->DoSetField(false, Param.FK, Param.ID, data);
    return;
  }
  // Alive tokens are taken before any write. A write that frees another selected row's object is
  // then skipped instead of dereferencing it. Each row's own node object is written here, not the
  // column's part.
  std::vector<std::pair<TVelaObject*, std::weak_ptr<void>>> objects;
  for (const QModelIndex& row : rows)
    if (TVelaObject* obj = GetNodeObject(row)) objects.emplace_back(obj, obj->AliveToken());
  for (auto& [obj, alive] : objects)
    if (!alive.expired()) obj->DoSetField(false, Param.FK, Param.ID, data);
}

void TVelaBrowser::DirectNumberEntry(const TLParam& Param) {
  // The modes are checked in order: Prs10, then Pros (a percent turned into a level, so 100 gives
  // 255), then DMX, then a plain number.
  const TLpEditModes modes = Param.LPEditMode;
  int64_t value = 0;
  try {
    if (modes.Has(LPE_Prs10))
      value = InpEntryPreset10(true, false);
    else if (modes.Has(LPE_Pros))
      value = PercentToLevel(InpEntryTall(true));
    else if (modes.Has(LE_DMX))
      value = InpEntryDMX(true);
    else
      value = InpEntryTall(true);
  } catch (const EConvertError&) {
    return;  // not a number for this field: nothing is written
  }
  uint8_t data[kMaxFieldData] = {};
  // A single-precision field stores the number as a float, for example 42 as 42.0f.
  if (Param.FK == FK_Single) {
    const float f = static_cast<float>(value);
    std::memcpy(data, &f, sizeof(f));
  } else {
    // Other kinds are narrowed to 32 bits before PutFieldNumber lays them out for the field kind.
    PutFieldNumber(Param.FK, data, static_cast<uint32_t>(value));
  }
  WriteCell(data);
}

void TVelaBrowser::ViewDoubleClicked(const QModelIndex& Index, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift) {
  if (!Index.isValid()) return;
  if (fWithColumns) {
    // Only on the focused cell, which the first click of the pair focused.
    if (Index != fView->currentIndex()) return;
    // Only the left button activates, but the viewport is repainted for any button.
    if (Buttons & Qt::LeftButton) ActivateCell(0, Shift);
    fView->viewport()->update();
    return;
  }
  // Without columns, the double click goes to OnSelectDblClick with the row's column-0 index, and
  // only if the row has an object.
  const QModelIndex row = Index.sibling(Index.row(), 0);
  if (TVelaObject* obj = GetNodeObject(row); obj && OnSelectDblClick) OnSelectDblClick(this, row, obj);
}

bool TVelaBrowser::CellEditAllowed(const QModelIndex& Cell) const {
  // In-place editing is allowed only in column views, and only for cells whose mode has LPE_Edit.
  if (!fWithColumns || !Cell.isValid()) return false;
  const TColumnDef* def = GetColumnDef(Cell);
  return def && def->CProps.LPEditMode.Has(LPE_Edit);
}

void TVelaBrowser::OpenCellEditor(QChar Key) {
  const QModelIndex current = fView->currentIndex();
  if (!current.isValid()) return;
  // InitialChar is set before edit() is called. A null Key leaves it null.
  InitialChar = Key;
  fView->edit(current);
}

void TVelaBrowser::WriteCell(const void* Data) {
  const TColumnDef* def = FocusedCellDef(true);
  if (!def) return;
  const TLParam p = def->CProps;
  TVelaObject* target = CellTarget(p);
  if (!target) return;
  // When OnSetField is set, it alone receives the value, and neither the single write nor the
  // multi-row write happens.
  if (OnSetField) {
    OnSetField(this, target, p.FK, p.ID, const_cast<void*>(Data));
    return;
  }
  // Two or more selected rows take the multi-row path. Otherwise only the focused cell's target is
  // written.
  if (SelectedRows().size() >= 2)
    WriteToSelected(p.FK, p.ID, Data);
  else
    target->DoSetField(true, p.FK, p.ID, Data);
}

void TVelaBrowser::WriteToSelected(TSFieldKind FieldKind, uint32_t FieldId, const void* Data) {
  // Every row gets the same value, even when a write changes the caller's buffer.
  uint8_t copy[kMaxFieldData] = {};
  const void* data = Data;
  // A null Data or a kind without a fixed size skips the copy, and the original pointer is passed
  // on.
  if (const size_t size = CopiedSize(FieldKind); size > 0 && Data) {
    std::memcpy(copy, Data, size);
    data = copy;
  }
  const int column = fView->currentIndex().column();
  // The cells first: the writes may rebuild rows.
  std::vector<std::pair<TVelaObject*, std::weak_ptr<void>>> targets;
  // Only the focused column is looked at in each row. Rows where that column has another field
  // kind or id are skipped. Example: a Word write with three rows selected, two of which share the
  // field, makes two writes.
  for (const QModelIndex& row : SelectedRows()) {
    const TColumnDef* def = CellDefOf(row, column, true);
    if (!def || def->CProps.FK != FieldKind || def->CProps.ID != FieldId) continue;
    // The column's part is used as it is here, without MySelf(), and the row's object only when
    // there is no part.
    TVelaObject* target = def->CProps.Part ? def->CProps.Part : GetNodeObject(row);
    if (target) targets.emplace_back(target, target->AliveToken());
  }
  // Rows freed by an earlier write in this loop are skipped through their expired token.
  for (auto& [target, alive] : targets)
    if (!alive.expired()) target->DoSetField(true, FieldKind, FieldId, data);
}

bool TVelaBrowser::EditSetField(QObject*, TVelaObject* aObject, void* Data, uint32_t FieldId, TSFieldKind FieldKind) {
  Guarded([&] {
    // Returns false in every case, whether the write went to several rows, one object, or nowhere.
    if (SelectedRows().size() >= 2)
      WriteToSelected(FieldKind, FieldId, Data);
    else if (aObject)
      aObject->DoSetField(true, FieldKind, FieldId, Data);
  });
  return false;
}

// ---------------------------------------------------------------------------
// Delete, insert, add

void TVelaBrowser::Delete1Click() {
  TVelaObject* selected = Selected();
  // Nothing happens in a read-only frame, when delete is disabled, or with no selection.
  if (!fEditAllowed || fDeleteInsertDisabled || !selected) return;
  Guarded([&] {
    const QModelIndex current = fView->currentIndex();
    // The handler must set doDefault to true for the built-in delete to run after it.
    if (OnDelete) {
      bool doDefault = false;
      OnDelete(selected, static_cast<uint32_t>(current.row()), current.column(),
               CellDefOf(current, current.column(), true), doDefault);
      if (!doDefault) return;
    }
    const std::vector<TVelaObject*> objects = GetSelPArray();
    // With several rows selected, either all of them are deleted or none: a single refusal shows
    // the error and stops.
    if (objects.size() > 1) {
      TSOwned<TSDdragCollection> coll(SNew<TSDdragCollection>(objects));
      if (!coll->DeleteAllOk()) {
        ErrorBox(QStringLiteral("Some items can not be deleted!"));
        return;
      }
      if (!ConfirmDeleteText(coll->NodeText())) return;
      TVelaObject* root = RootObject();
      // DeleteAll is told whether the root object is a client.
      coll->DeleteAll(root && root->IsClient());
      return;
    }
    // The single delete needs the owner's consent and the user's confirmation. The owner then
    // frees the object.
    TVelaObject* owner = selected->SOwner();
    if (owner && owner->DeleteOk(selected) && ConfirmDelete(selected)) owner->SFree(selected, true);
  });
}

// Runs exactly like Delete1Click; the clicked menu item is not used.
void TVelaBrowser::DeleteAllSelectedClick(TVelaMenuItem*) { Delete1Click(); }

void TVelaBrowser::Insert1Click() { RowCommand(OnInsert, false); }

void TVelaBrowser::Add1Click() { RowCommand(OnAdd, true); }

// Example: with the selected object at index 2 of five subs, Insert creates the new sub at 2 and
// Add creates it at 5. The handler, if any, must set doDefault for this to happen.
void TVelaBrowser::RowCommand(const TRowCommand& Handler, bool Add) {
  if (!fEditAllowed || fDeleteInsertDisabled) return;
  TVelaObject* selected = Selected();
  Guarded([&] {
    // With a handler installed, nothing at all happens without a selection, not even the default.
    if (Handler) {
      if (!selected) return;
      bool doDefault = false;
      const QModelIndex current = fView->currentIndex();
      Handler(selected, static_cast<uint32_t>(current.row()), current.column(),
              CellDefOf(current, current.column(), true), doDefault);
      if (!doDefault) return;
    }
    if (!selected || !selected->SOwner()) return;
    TVelaObject* owner = selected->SOwner();
    const int position = Add ? owner->Subcount() : owner->SIndexof(selected);
    owner->EditAddSub(this, position, 0);  // the owner posts 34469, which focuses the new row
  });
}

// ---------------------------------------------------------------------------
// The tree menu

TVelaMenuItem& TVelaBrowser::TreeMenuItems() { return *fTreeItems; }
TVelaMenuItem& TVelaBrowser::DropMenuItems() { return *fDropItems; }

TVelaObject* TVelaBrowser::ContextObject(const QPoint& MousePos, bool DoFocus) {
  // A position with x at or left of 0 stands for no point, and the selected object is used.
  if (MousePos.x() <= 0) return Selected();
  const QModelIndex cell = fView->indexAt(MousePos);
  // Outside any cell, the row is found by height alone, so clicks beside the columns still hit a
  // row.
  const QModelIndex row = cell.isValid() ? cell.sibling(cell.row(), 0) : fView->RowAt(MousePos.y());
  if (!row.isValid()) return nullptr;
  TVelaObject* obj = GetNodeObject(row);
  QItemSelectionModel* sel = fView->selectionModel();
  if (!sel) return obj;
  // With focusing asked for and at most one row selected, the clicked object gets the focus.
  if (DoFocus && SelectedRows().size() < 2) {
    FocusObject(obj);
    // The menu is the clicked cell's: its column becomes the focused one.
    const QModelIndex current = fView->currentIndex();
    if (cell.isValid() && current.isValid() && current.sibling(current.row(), 0) == row && current != cell)
      sel->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
  } else {
    // Otherwise the clicked row is added to the selection without clearing it, so a multi-row
    // selection stays intact for the menu.
    sel->setCurrentIndex(cell.isValid() ? cell : row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  return obj;
}

void TVelaBrowser::RemoveObjectEntries(QMenu* Menu, TMenuEntries& Entries) {
  // Submenus built by AppendObjectEntries are deleted. QPointer skips any that are already gone.
  for (const QPointer<QMenu>& sub : Entries.Submenus) delete sub.data();
  for (const QPointer<QAction>& a : Entries.Actions) {
    if (!a) continue;
    if (Menu) Menu->removeAction(a);
    // Actions are only detached from the menu. Only separators this frame created are deleted,
    // since the item levels own their other actions.
    if (a->isSeparator() && a->parent() == this) delete a.data();
  }
  Entries = {};
}

void TVelaBrowser::AppendObjectEntries(QMenu* Menu, TVelaMenuItem& Level, TMenuEntries& Entries) {
  for (int i = 0; i < Level.Count(); ++i) {
    QAction* entry = Level.Items(i);
    if (!entry) continue;
    TVelaMenuItem* item = AsVelaMenuItem(entry);
    // An item with children becomes a submenu. It is tracked so the next RemoveObjectEntries
    // deletes it.
    if (item && item->Count() > 0) {
      QMenu* sub = MenuOf(*item, Menu);
      sub->setTitle(item->text());
      sub->setIcon(item->icon());
      Menu->addMenu(sub);
      Entries.Submenus.emplace_back(sub);
    } else {
      Menu->addAction(entry);  // shown, not owned: the level frees its entries
      Entries.Actions.emplace_back(entry);
    }
  }
}

bool TVelaBrowser::ShowTreeMenu(const QPoint& ViewportPos, const QPoint& GlobalPos) {
  const bool simpleList = fModel->SimpleList();
  // In a simple list, a right click does not move the focus.
  TVelaObject* obj = ContextObject(ViewportPos, !simpleList);
  bool rootMenu = false;
  // A click on no row opens the root object's menu.
  if (!obj) {
    obj = RootObject();
    rootMenu = true;
  }
  if (!obj) return false;
  // The previous menu's entries are removed and its items cleared first, so entries never pile up
  // between openings.
  RemoveObjectEntries(fPopupMenu2, fTreeEntries);
  ClearObjectMenuItems(*fTreeItems);
  bool show = true;
  Guarded([&] {
    // With object menus disabled or editing off, the menu still opens, showing only its fixed
    // entries.
    if (fObjectMenusDisabled || !fEditAllowed) return;
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    fPopupMenu2->addAction(separator);
    fTreeEntries.Actions.emplace_back(separator);
    TLParam p;
    if (!rootMenu) {
      const TColumnDef* def = FocusedCellDef(true);
      // With no focused cell there is nothing to base the object menu on, and the menu is not
      // opened.
      if (!def) {
        show = false;
        return;
      }
      p = def->CProps;
    }
    TDropParams params;
    if (!rootMenu && p.IsHistorical) params.Inf.Include(DP_HitIsHistory);
    TVelaObject* owner = obj->SOwner();
    const QModelIndex focused = fView->currentIndex();
    const bool parentShowsOwner = focused.isValid() && owner && GetNodeObject(focused.parent()) == owner;
    // This assignment replaces the whole set, which drops a history flag set just above. It
    // happens for the root, for the root menu, and for an object whose focused row's parent is not
    // its owner.
    if (obj == RootObject() || rootMenu || (owner && !parentShowsOwner)) params.Inf = {DP_HitIsRoot};
    if (owner && focused.isValid() && !params.Inf.Has(DP_HitIsHistory) && !parentShowsOwner)
      params.Inf.Include(DP_DeleteEnabled);
    params.SelectCount = static_cast<int32_t>(SelectedRows().size());
    const TPopMenuKind kind = simpleList ? Pop_ListMenu : Pop_Click;
    TVelaMenuItem* items = fTreeItems;
    if (rootMenu) {
      obj->AddMenuItems(this, kind, items, FK_Undefined, 0, obj, 0, params, nullptr);
    } else {
      // The multi-delete entry is offered only when more than one row is selected.
      if (params.SelectCount > 1)
        obj->CreateMenuItem(this, items, 0, QStringLiteral("Delete all selected items"), items, nullptr,
                            TMenuClick(this, &TVelaBrowser::DeleteAllSelectedClick));
      TVelaObject* part = p.Part ? p.Part->MySelf() : nullptr;
      // A part distinct from the row's object contributes its menu for the field. The object then
      // adds its text menu, with that part passed along.
      if (part && part != obj) {
        part->AddMenuItems(this, kind, items, p.FK, p.ID, part, 0, params, nullptr);
        obj->AddMenuItems(this, kind, items, FK_Text, 0, part, 0, params, nullptr);
      } else {
        obj->AddMenuItems(this, kind, items, p.FK, p.ID, obj, 0, params, nullptr);
      }
    }
    // Duplicates are removed only after every contributor has added its items.
    RemoveDuplicateMenuItems(*items);
    AppendObjectEntries(fPopupMenu2, *items, fTreeEntries);
  });
  if (!show) return false;
  fPopupMenu2->popup(GlobalPos);
  return true;
}

void TVelaBrowser::ExploreClick() {
  TVelaObject* selected = Selected();
  if (!selected) return;
  // An assigned Explore hook takes precedence. Otherwise the framework's object window opens, if
  // one is set.
  if (auto& explore = ExploreHook()) {
    explore(selected);
  } else if (auto& open = FrameworkHooks().ObjectWindow) {
    open(selected, this, 0);
  }
}

// ---------------------------------------------------------------------------
// Drag and drop

TVelaObject* TVelaBrowser::DroppedObject() const { return fDroppedAlive.expired() ? nullptr : fDroppedObject; }
// Each getter returns null once its object's alive token has expired. A drop whose objects were
// freed while the menu ran therefore never touches them.
TVelaObject* TVelaBrowser::TargetObject() const { return fTargetAlive.expired() ? nullptr : fTargetObject; }
TVelaObject* TVelaBrowser::DroppedAt() const { return fDroppedAtAlive.expired() ? nullptr : fDroppedAt; }

TSDrag* TVelaBrowser::StartObjectDrag() {
  TVelaObject* selected = Selected();
  // No drag starts while the popup mode is on or nothing is selected.
  if (fPopupMode || !selected) return nullptr;
  TSDrag* drag = nullptr;
  Guarded([&] {
    TVelaObject* dragged = selected;
    TSFieldKind kind = FK_Text;
    uint32_t id = 0;
    // With a focused cell, its part is dragged together with its field kind and id. Historical
    // cells cannot be dragged at all.
    if (const TColumnDef* def = FocusedCellDef(true)) {
      if (def->CProps.IsHistorical) return;
      dragged = def->CProps.Part;
      kind = def->CProps.FK;
      id = def->CProps.ID;
    }
    // A null part, or an object answering the drag-denied query with a positive value, stops the
    // drag.
    if (!dragged || dragged->RQ(RQ_DragDenied, dragged, 0, 0) > 0) return;
    const std::vector<TVelaObject*> objects = GetSelPArray();
    // Two or more selected objects are dragged as one collection, as text, and the focused cell's
    // field is ignored.
    if (objects.size() >= 2)
      drag = TSDrag::CreateColl(SNew<TSDdragCollection>(objects), FK_Text, 0);
    else
      drag = TSDrag::Create(dragged, kind, id);
  });
  return drag;
}

bool TVelaBrowser::ObjectDragOver(TSDrag* Source, const QPoint& Pos, Qt::KeyboardModifiers Shift) {
  // Refused while drops are disabled, or when there is no dragged object or no object under the
  // pointer.
  if (fDropsDisabled || !Source || !Source->DragObj()) return false;
  const QModelIndex row = fView->RowAt(Pos.y());
  TVelaObject* at = GetNodeObject(row);
  if (!at) return false;
  bool accepted = false;
  Guarded([&] {
    // DropMode and Dropkind are kept on the frame, and the drop recomputes both.
    DropMode = Source->GetDMode(DropModeAt(fView->RowBand(row), Pos.y()));
    TSDropkind kinds;
    TVelaObject* target = at->Acceptdrop(Source->DragObj(), kinds, DropMode, Shift);
    Dropkind = kinds;
    // Acceptance needs both a target and at least one drop kind. An exception leaves it false.
    accepted = target && !kinds.Empty();
  });
  return accepted;
}

bool TVelaBrowser::ObjectDrop(TSDrag* Source, const QPoint& Pos, const QPoint& GlobalPos, Qt::KeyboardModifiers Shift) {
  if (fDropsDisabled || !Source || !Source->DragObj()) return false;
  const QModelIndex row = fView->RowAt(Pos.y());
  TVelaObject* at = GetNodeObject(row);
  if (!at) return false;
  // Clears any drop still held from before, freeing a leftover owned collection.
  ForgetDrop();
  TVelaObject* dragged = Source->DragObj();
  TDropParams params;
  params.DropFK = Source->DragFKind();
  params.DropID = Source->DragFId();
  const QModelIndex cell = fView->indexAt(Pos);
  // The cell is used only when it lies on the row found by height, so a hit in another row's cell
  // is ignored.
  const TColumnDef* def =
      cell.isValid() && cell.sibling(cell.row(), 0) == row ? CellDefOf(row, cell.column(), true) : nullptr;
  const TLParam p = def ? def->CProps : TLParam{};
  TVelaObject* target = nullptr;
  Guarded([&] {
    DropMode = Source->GetDMode(DropModeAt(fView->RowBand(row), Pos.y()));
    TSDropkind kinds;
    target = at->Acceptdrop(dragged, kinds, DropMode, Shift);
    Dropkind = kinds;
  });
  if (!target || Dropkind.Empty()) return false;
  // The three objects are stored with alive tokens. The menu's entries can then find out that one
  // of them was freed.
  fDroppedAt = at;
  fDroppedAtAlive = at->AliveToken();
  fTargetObject = target;
  fTargetAlive = target->AliveToken();
  fDroppedObject = dragged;
  fDroppedAlive = dragged->AliveToken();
  // The drop is taken: a dragged collection is the frame's now.
  fOwnsDropped = AsDragCollection(dragged) != nullptr;

  // Only a kind set holding exactly DirectDrop skips the menu. It is received as a copy and then
  // forgotten.
  if (Dropkind == TSDropkind{DSD_DirectDrop}) {
    DroppedKind = DSD_copy;
    Guarded([&] { target->Receivedrop(dragged, at, DroppedKind, DropMode); });
    ForgetDrop();
    return true;
  }

  // Entries are looked up by object name, and a missing entry is ignored. The caption changes only
  // when one is given.
  auto show = [this](const char* Name, bool Visible, const QString& Caption = QString()) {
    if (QAction* a = fDropMenu->findChild<QAction*>(QString::fromLatin1(Name))) {
      a->setVisible(Visible);
      if (!Caption.isEmpty()) a->setText(Caption);
    }
  };
  // Example: dragging "A" onto "B" gives the captions "Move A to B" and "Copy A to B".
  const QString to = TextOf(dragged) + QStringLiteral(" to ") + TextOf(target);
  show("Move1", Dropkind.Has(DSD_move), QStringLiteral("Move ") + to);
  show("Copy1", Dropkind.Has(DSD_copy), QStringLiteral("Copy ") + to);
  show("SetReference1", Dropkind.Has(DSD_Reference));
  show("AddReference1", Dropkind.Has(DSD_AddRef));
  show("DeleteRef1", Dropkind.Has(DSD_RemoveRef));
  show("ReplaceRef1", Dropkind.Has(DSD_ReplaceRef));
  show("Cancel1", true);

  // The drop menu's object entries are rebuilt on each drop, just as the tree menu's are.
  RemoveObjectEntries(fDropMenu, fDropEntries);
  ClearObjectMenuItems(*fDropItems);
  Guarded([&] {
    // With a cell under the drop, the target offers items for that field. Otherwise the row's
    // object offers its text items.
    if (def)
      target->AddMenuItems(this, Pop_Drop, fDropItems, p.FK, p.ID, at, 0, params, dragged);
    else
      at->AddMenuItems(this, Pop_Drop, fDropItems, FK_Text, 0, at, 0, params, dragged);
    AppendObjectEntries(fDropMenu, *fDropItems, fDropEntries);
  });
  // The menu runs until an entry has been carried out or it was dismissed;
  // whatever was dropped and not taken then goes.
  const QPointer<TVelaBrowser> self(this);
  fDropMenu->exec(GlobalPos);
  if (self) ForgetDrop();
  return true;
}

void TVelaBrowser::DropMenuClick(TSDropkinds Kind) {
  TVelaObject* target = TargetObject();
  TVelaObject* dropped = DroppedObject();
  if (!target || !dropped) return;
  Guarded([&] {
    // The drop position can be null here if that object was freed in the meantime.
    TVelaObject* result = target->Receivedrop(dropped, DroppedAt(), Kind, DropMode);
    const std::weak_ptr<void> resultAlive = result ? result->AliveToken() : std::weak_ptr<void>();
    // The result's token is taken before pending messages run for a copy. A result freed by them
    // is then not focused.
    if (Kind == DSD_copy) ProcessPendingMessages();
    // Only copies and moves move the focus, and only to a result that is still alive.
    if ((Kind == DSD_copy || Kind == DSD_move) && result && !resultAlive.expired()) FocusObject(result);
  });
}

void TVelaBrowser::Copy1Click() { DropMenuClick(DSD_copy); }
void TVelaBrowser::Move1Click() { DropMenuClick(DSD_move); }
void TVelaBrowser::SetReference1Click() { DropMenuClick(DSD_Reference); }
void TVelaBrowser::AddReference1Click() { DropMenuClick(DSD_AddRef); }
void TVelaBrowser::DeleteRef1Click() { DropMenuClick(DSD_RemoveRef); }
void TVelaBrowser::ReplaceRef1Click() { DropMenuClick(DSD_ReplaceRef); }

void TVelaBrowser::ForgetDrop() {
  // Only an owned collection that is still alive is freed. Plain dragged objects are never freed
  // here.
  if (fOwnsDropped && !fDroppedAlive.expired())
    if (TSDdragCollection* coll = AsDragCollection(fDroppedObject)) FreeObj(coll);
  fOwnsDropped = false;
  // Every pointer and token is cleared, so the getters return null until the next drop.
  fDroppedObject = fTargetObject = fDroppedAt = nullptr;
  fDroppedAlive.reset();
  fTargetAlive.reset();
  fDroppedAtAlive.reset();
}

}  // namespace vela
