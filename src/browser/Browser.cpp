// The browser frame: its parts, properties, operations, focus, keys and menus.
#include "browser/Browser.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstring>
#include <functional>

#include "browser/BrowserModel.h"
#include "browser/BrowserTable.h"
#include "browser/BrowserView.h"
#include "browser/CellPainter.h"
#include "browser/EditLink.h"
#include "browser/InpEntry.h"
#include "browser/MessageBoxes.h"
#include "browser/ParamFilter.h"
#include "framework/ObjectMenus.h"
#include "framework/ViewList.h"
#include "framework/velaobject.h"

namespace vela {

// Builds, from top to bottom, the hidden parameter filter, the hidden search field and the tree
// view. The model's hooks read the frame's event members when they are called, so those members
// may be set after construction.
TVelaBrowser::TVelaBrowser(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("VelaBrowser"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  fFilter = new TParameterFilter(this);
  fFilter->hide();
  layout->addWidget(fFilter);
  fSearchField = new QLineEdit(this);
  fSearchField->setObjectName(QStringLiteral("SearchField"));
  fSearchField->setPlaceholderText(QStringLiteral("Search: show the rows with a cell that contains... (Ctrl+F)"));
  fSearchField->setClearButtonEnabled(true);
  // The frame filters the search field's events, and every text change goes straight to
  // SetRowFilter.
  fSearchField->installEventFilter(this);
  fSearchField->hide();
  connect(fSearchField, &QLineEdit::textChanged, this, &TVelaBrowser::SetRowFilter);
  layout->addWidget(fSearchField);
  auto* find = new QShortcut(QKeySequence::Find, this, this, &TVelaBrowser::FocusSearchField);
  find->setContext(Qt::WidgetWithChildrenShortcut);
  fRowsTimer = new QTimer(this);
  fRowsTimer->setSingleShot(true);
  // Single-shot at 300 ms: a restart before it fires postpones the one call to RowsTimerTimer.
  fRowsTimer->setInterval(300);
  connect(fRowsTimer, &QTimer::timeout, this, &TVelaBrowser::RowsTimerTimer);
  fModel = new TBrowserModel(this);
  fView = new TBrowserView(this, this);
  fView->setModel(fModel);
  layout->addWidget(fView, 1);

  // The frame's events may be set at any time; the model asks through these.
  fModel->DisplayOptions = [this](TParamsOpt& opt) {
    // The filter's display value applies only while the filter bar is shown.
    if (!fFilter->isHidden()) opt.DisplayValue = fFilter->DisplayValue();
  };
  fModel->OnAddnode = [this](TVelaObject* s, bool& visible, int& check) {
    // Without an OnAddnode handler every node is added.
    return !OnAddnode || OnAddnode(s, visible, check);
  };
  fModel->AddProc = [this](const QModelIndex& node, TVelaObject* s, bool anyway) {
    // Returns false when no AddProc is set, and true after running it.
    if (!AddProc) return false;
    AddProc(this, node, s, anyway);
    return true;
  };
  fModel->OnNewSet = [this](TColumndefs* set) {
    // A new set first fits its titles; widths the user gave it earlier win.
    fView->FitTitles(set);
    LoadWidths(set);
  };
  fModel->OnGetImageIndex = [this](TVelaObject* obj, const QModelIndex& node, int& image) {
    if (!OnGetImageIndex) return false;
    image = OnGetImageIndex(obj, node);
    return true;
  };
  fView->Painter()->OnPaintCell = [this](bool& allow, QPainter* painter, QStyleOptionViewItem& option,
                                         const QModelIndex& index) {
    // Cells are reported only in column mode. A column with a part object reports that part, else
    // the row's object; without a column definition the kind is FK_Undefined and the id is 0.
    if (!OnPaintCell || !fWithColumns) return;
    TColumnDef* def = GetColumnDef(index);
    TVelaObject* s = def && def->CProps.Part ? def->CProps.Part : GetNodeObject(index);
    OnPaintCell(this, allow, s, def ? def->CProps.FK : FK_Undefined, def ? def->CProps.ID : 0, painter, option);
  };
  connect(fModel, &TBrowserModel::ChildMarkChanged, fView, [this] { fView->RelayoutRows(); });
  connect(fView, &QTreeView::expanded, this, &TVelaBrowser::Expanded);
  connect(fView, &QTreeView::collapsed, this, &TVelaBrowser::Collapsed);
  fFilter->OnFilterChanged = [this](TParameterFilter*) { FilterChanged(); };

  BuildMenus();
  InstallMessageBoxHooks();
  InstallEditLinks(this);
  fWithColumns = true;  // so that the switch below takes effect
  SetWithColumns(false);
  // The frame joins the view list only after all its parts exist; the destructor leaves it again.
  RegisterView(this);
}

TVelaBrowser::~TVelaBrowser() {
  // Width changes still waiting on the save timer are written before the frame goes.
  if (fSaveTimer && fSaveTimer->isActive()) SaveWidths();
  // From here on FocusChanged ignores focus changes, and a rebuild builds an empty model.
  fDestroying = true;
  ForgetDrop();
  ClearObjectMenuItems(*fTreeItems);
  ClearObjectMenuItems(*fDropItems);
  fView->Timer1()->stop();
  // The view's timer is stopped and its back link cut, so nothing the view still runs calls into
  // the frame being destroyed.
  fView->fBrowser = nullptr;
  StatusRemoveListener(this, false);
  UnregisterView(this);
  // The view and the model call back into the frame (its events and hooks):
  // they go now, while the frame is whole, not with the widget base.
  delete fView;
  fView = nullptr;
  delete fModel;
  fModel = nullptr;
}

void TVelaBrowser::BuildMenus() {
  fExplore1 = new QAction(QStringLiteral("Explore"), this);
  fExplore1->setObjectName(QStringLiteral("Explore1"));
  fExplore1->setVisible(false);
  fTrack1 = new QAction(QStringLiteral("Track"), this);
  fTrack1->setObjectName(QStringLiteral("Track1"));
  fTrack1->setEnabled(false);
  fZoomAction = new QAction(QStringLiteral("DoZoom"), this);
  fZoomAction->setObjectName(QStringLiteral("ZoomAction"));

  fPopupMenu2 = new QMenu(this);
  fPopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  fPopupMenu2->addAction(fExplore1);
  fPopupMenu2->addAction(QStringLiteral("Collapse All"), this, &TVelaBrowser::CollapseAll);
  fPopupMenu2->addAction(QStringLiteral("Expand all from this"), this, &TVelaBrowser::ExpandAllFromFocused);
  QMenu* zoom = fPopupMenu2->addMenu(QStringLiteral("Zoom (Shift MouseWheel)"));
  // Each zoom item carries its percentage as data and sets it directly.
  for (int value : {100, 150, 200}) {
    QAction* a = zoom->addAction(QStringLiteral("%1%").arg(value));
    a->setData(value);  // the item's tag is the zoom value
    connect(a, &QAction::triggered, this, [this, value] { SetZoom(value); });
  }
  connect(fExplore1, &QAction::triggered, this, &TVelaBrowser::ExploreClick);
  // Sorting from the keyboard, for lists whose rows sort.
  fSortMenu = fPopupMenu2->addMenu(QStringLiteral("&Sort by"));
  fSortMenu->setObjectName(QStringLiteral("SortMenu"));
  // The sort submenu shows only when rows sort, and its items are filled anew each time it opens.
  fSortMenu->menuAction()->setVisible(fRowSorting);
  connect(fSortMenu, &QMenu::aboutToShow, this, [this] { FillSortMenu(fSortMenu); });

  fDropMenu = new QMenu(this);
  fDropMenu->setObjectName(QStringLiteral("DropMenu"));
  struct TDropItem {
    const char* Name;
    const char* Text;
    void (TVelaBrowser::*Click)();
  };
  // Cancel has no handler: choosing it only closes the menu.
  const TDropItem dropItems[] = {{"Cancel1", "Cancel", nullptr},
                                 {"Copy1", "Copy", &TVelaBrowser::Copy1Click},
                                 {"Move1", "Move", &TVelaBrowser::Move1Click},
                                 {"SetReference1", "Fetch Reference", &TVelaBrowser::SetReference1Click},
                                 {"AddReference1", "Add Reference", &TVelaBrowser::AddReference1Click},
                                 {"DeleteRef1", "Delete Reference", &TVelaBrowser::DeleteRef1Click},
                                 {"ReplaceRef1", "Replace reference", &TVelaBrowser::ReplaceRef1Click}};
  for (const TDropItem& item : dropItems) {
    QAction* a = fDropMenu->addAction(QString::fromLatin1(item.Text));
    a->setObjectName(QString::fromLatin1(item.Name));
    if (item.Click) connect(a, &QAction::triggered, this, item.Click);
  }
  fTreeItems = new TVelaMenuItem(this);
  fDropItems = new TVelaMenuItem(this);
}

TColumnColl& TVelaBrowser::ColDefs() { return fModel->ColDefs(); }
TVisibleColl& TVelaBrowser::VisibleColl() { return fView->VisibleColl(); }
TSFieldKind TVelaBrowser::Sort_FK() const { return fView->Sort_FK; }
uint32_t TVelaBrowser::Sort_FID() const { return fView->Sort_FID; }

// ---------------------------------------------------------------------------
// Properties

TVelaObject* TVelaBrowser::RootObject() const { return fModel->RootObject(); }

void TVelaBrowser::SetRootObject(TVelaObject* Value) {
  AddAllSubs3(QModelIndex(), Value, false);
  if (OnRootChanged) OnRootChanged(this);
}

bool TVelaBrowser::AsListView() const { return fModel->AsListView(); }
void TVelaBrowser::SetAsListView(bool Value) { fModel->SetAsListView(Value); }

void TVelaBrowser::SetOnGetPDef(TGetPdef Value) { fModel->ColDefs().SetOnGetPDef(std::move(Value)); }
const TGetPdef& TVelaBrowser::OnGetPDef() const { return fModel->ColDefs().OnGetPDef(); }

void TVelaBrowser::SetWithColumns(bool Value) {
  // An unchanged value redraws nothing.
  if (Value == fWithColumns) return;
  // The selected object is remembered before the switch and focused again by object afterwards.
  TVelaObject* selected = Selected();
  fView->setUpdatesEnabled(false);
  fWithColumns = Value;
  fView->SetWithColumns(Value);
  fModel->SetWithColumns(Value);
  fView->header()->setVisible(Value);
  // With columns the cells are edited and the focus scrolls into view.
  fView->setAutoScroll(Value);
  fView->setUpdatesEnabled(true);
  fView->viewport()->update();
  if (selected) {
    // The current index is cleared so that the focus is set anew on the selected object's row.
    if (fView->selectionModel()) fView->selectionModel()->clearCurrentIndex();
    FocusObject(selected);
  }
  fView->SyncHeader();
}

void TVelaBrowser::SetZoom(int Value) {
  // Clamped to 100..200, so 250 becomes 200 and 50 becomes 100. A value equal to the current zoom
  // does nothing and OnZoomed is not called.
  Value = std::clamp(Value, 100, 200);
  if (Value == fZoom) return;
  fZoom = Value;
  fView->SetZoom(Value);
  fView->SyncHeader();
  if (OnZoomed) OnZoomed(this);
}

void TVelaBrowser::SetPopupMode(bool Value) {
  fPopupMode = Value;
  // Popup mode forbids dragging and inserting. Leaving it turns dragging back on but not
  // inserting, which the next focus change decides.
  fView->setDragEnabled(!Value);
  if (Value) fInsertEnabled = false;
}

void TVelaBrowser::SetHideParamsBar(bool Value) {
  fHideParamsBar = Value;
  fFilter->ParamsBar->setVisible(!Value);
}

TVelaObject* TVelaBrowser::Selected() const { return fModel->ObjectOf(fView->currentIndex()); }

TVelaObject* TVelaBrowser::TopObject() const { return fModel->ObjectOf(fView->RowAt(0)); }

void TVelaBrowser::SetTopObject(TVelaObject* Value) {
  // An object without a row leaves the scroll position as it is.
  const QModelIndex row = SearchForNode(Value);
  if (row.isValid()) fView->scrollTo(row, QAbstractItemView::PositionAtTop);
}

// ---------------------------------------------------------------------------
// Operations

void TVelaBrowser::AddAllSubs3(const QModelIndex& Node, TVelaObject* s, bool anyway) {
  // An invalid node rebuilds the whole tree from s, or an empty tree while destroying. It then
  // reapplies node visibility, opens the first row in tree mode, resorts and refilters, and
  // reports the current focus again.
  if (!Node.isValid()) {
    fView->setUpdatesEnabled(false);
    fModel->Build(fDestroying ? nullptr : s);
    EnumerateNodesVisible();
    if (!AsListView() && fModel->rowCount() > 0) fView->ExpandRow(fModel->index(0, 0));
    if (fRowSort.Active) SortRows();
    if (!fRowFilter.isEmpty()) ApplyRowFilter();
    fView->RegistryDirty();
    fView->setUpdatesEnabled(true);
    if (OnChange && fView->currentIndex().isValid()) FocusChanged(fView->currentIndex(), QModelIndex());
    fView->SyncHeader();
    return;
  }
  bool visible = true;
  int check = 0;
  // OnAddnode may veto the node, hide it by clearing visible, or set its check state.
  if (OnAddnode && !OnAddnode(s, visible, check)) return;
  if (!s) return;
  const QModelIndex node = fModel->InsertNode(Node, -1, s, visible, check);
  if (!visible) fView->setRowHidden(node.row(), node.parent(), true);
  // AddProc, when set, fills the new node; otherwise the children are filled only when anyway is
  // true.
  if (AddProc) {
    AddProc(this, node, s, anyway);
  } else if (anyway) {
    fModel->FillChildren(node, true);
  }
}

void TVelaBrowser::MakeListView(TVelaObject* aOwner, int aMax, TGetPdef aOnGetPdef) {
  SetOnGetPDef(std::move(aOnGetPdef));
  // A negative maximum counts as zero.
  fModel->BuildSimpleList(aOwner, std::max(aMax, 0));
  fView->RegistryDirty();
  fView->SyncHeader();
}

QModelIndex TVelaBrowser::SearchForNode(TVelaObject* S) const { return fModel->SearchForNode(S); }

TVelaObject* TVelaBrowser::GetNodeObject(const QModelIndex& Node) const { return fModel->ObjectOf(Node); }

void TVelaBrowser::FocusNode(const QModelIndex& Node) {
  if (!Node.isValid() || !fView->selectionModel()) return;
  // Keeps the column of the current cell, clamped to the node's last column; with no current cell,
  // column() is -1 and column 0 is used.
  const int column = std::max(fView->currentIndex().column(), 0);
  QModelIndex cell = Node.sibling(Node.row(), std::min(column, fModel->columnCount(Node.parent()) - 1));
  cell = fView->ClampToRowSet(cell);
  // Makes the cell current and selects its whole row.
  fView->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  fView->scrollTo(cell);
}

void TVelaBrowser::FocusObject(TVelaObject* Aobj, bool DoExpand, TVelaObject* aOwner, bool ExpandChild) {
  if (!Aobj) return;
  QModelIndex node = SearchForNode(Aobj);
  // An object that already has a row is focused at once, without expanding anything.
  if (node.isValid()) return FocusNode(node);
  if (!DoExpand) return;
  // Up to the first owner that has a row (in list mode the root's row is the tree root).
  TVelaObject* current = aOwner ? aOwner : Aobj->SOwner();
  QModelIndex row;
  bool found = false;
  for (; current; current = current->SOwner()) {
    if (OwnerRow(current, row)) {
      found = true;
      break;
    }
  }
  if (!found) return;
  // An invalid row stands for the tree root and is not expanded.
  if (row.isValid()) fView->ExpandRow(row);
  // Then down the subs that lead to Aobj.
  for (int guard = 0; guard < 1000 && current; ++guard) {
    TVelaObject* step = nullptr;
    for (TVelaObject* sub : fModel->SubsOf(current))
      if (Aobj->HasOwner(sub)) {
        step = sub;
        break;
      }
    if (!step) return;
    const QModelIndex next = fModel->FindChild(row, step);
    if (!next.isValid()) return;
    if (step == Aobj) {
      FocusNode(next);
      // The target row itself is opened only when ExpandChild is set.
      if (ExpandChild) fView->ExpandRow(next);
      return;
    }
    fView->ExpandRow(next);
    row = next;
    current = step;
  }
}

void TVelaBrowser::ShowObject(TVelaObject* Obj) {
  if (!Obj) return;
  // FocusObject opens the owner rows as needed; the scroll then makes sure the row is visible.
  FocusObject(Obj, true);
  const QModelIndex node = SearchForNode(Obj);
  if (node.isValid()) fView->scrollTo(node, QAbstractItemView::EnsureVisible);
}

bool TVelaBrowser::SelectNextNode(TVelaObject* Origin) {
  TVelaObject* obj = Origin ? Origin : Selected();
  const QModelIndex node = SearchForNode(obj);
  if (!node.isValid()) return false;
  // The next sibling the view shows: rows hidden by the filter are passed over.
  for (int r = node.row() + 1; r < fModel->rowCount(node.parent()); ++r) {
    if (fView->isRowHidden(r, node.parent())) continue;
    FocusNode(node.sibling(r, 0));
    return true;
  }
  // With no visible later sibling the result is false and the focus stays where it is.
  return false;
}

void TVelaBrowser::SetFocusedIndex(int I) {
  // Indexes outside the top-level rows are ignored.
  if (I < 0 || I >= fModel->rowCount()) return;
  FocusNode(fModel->index(I, 0));
}

std::vector<TVelaObject*> TVelaBrowser::GetSelPArray() const {
  std::vector<TVelaObject*> out;
  for (const QModelIndex& row : SelectedRows()) out.push_back(fModel->ObjectOf(row));
  return out;
}

TColumnDef* TVelaBrowser::GetColumnDef(const QModelIndex& Node, int Column) const {
  TBrowserNode* node = fModel->NodeOf(Node);
  if (!node) return nullptr;
  // The column definition is chosen from the node's row number, its object, the list mode and the
  // column.
  return fModel->ColDefs().ColumnDef(static_cast<uint32_t>(node->Row), node->Obj, fModel->SimpleList(), Column);
}

void TVelaBrowser::EnumerateNodesVisible() {
  std::vector<QModelIndex> stack;
  // Walks every row the model holds, depth first; children are pushed in reverse order so that
  // rows are visited top to bottom.
  for (int r = fModel->rowCount() - 1; r >= 0; --r) stack.push_back(fModel->index(r, 0));
  while (!stack.empty()) {
    const QModelIndex idx = stack.back();
    stack.pop_back();
    TBrowserNode* node = fModel->NodeOf(idx);
    if (node && OnAddnode) {
      bool visible = true;
      // OnAddnode starts from the node's stored check state and may change that state and the
      // node's visibility.
      int check = node->CheckType;
      OnAddnode(node->Obj, visible, check);
      node->NodeVisible = visible;
      node->CheckType = check;
    }
    // Rows are hidden by their stored visibility even when no OnAddnode handler is set.
    if (node) fView->setRowHidden(idx.row(), idx.parent(), !node->NodeVisible);
    for (int r = fModel->rowCount(idx) - 1; r >= 0; --r) stack.push_back(fModel->index(r, 0, idx));
  }
  // The search filter is applied on top of node visibility.
  if (!fRowFilter.isEmpty()) ApplyRowFilter();
}

void TVelaBrowser::CollapseAll() {
  // Deepest rows first, since collapsing a row frees its children.
  std::function<void(const QModelIndex&)> collapseBelow = [&](const QModelIndex& parent) {
    for (int r = 0; r < fModel->rowCount(parent); ++r) {
      const QModelIndex row = fModel->index(r, 0, parent);
      // A row that is not expanded is skipped along with its subtree.
      if (!fView->isExpanded(row)) continue;
      collapseBelow(row);
      // The root object's row stays open in tree mode.
      if (!AsListView() && !parent.isValid()) continue;
      fView->collapse(row);
    }
  };
  collapseBelow(QModelIndex());
}

void TVelaBrowser::ExpandAllFromFocused() {
  const QModelIndex current = fView->currentIndex();
  // Expands everything below the focused row, starting from its first column.
  if (current.isValid()) fView->expandRecursively(current.sibling(current.row(), 0));
}

// ---------------------------------------------------------------------------
// Focus, keys, clicks and menus

void TVelaBrowser::FocusChanged(const QModelIndex& Current, const QModelIndex&) {
  // Ignored while the frame is being destroyed, for an invalid index, and for a row without an
  // object.
  if (fDestroying || !Current.isValid()) return;
  TVelaObject* obj = GetNodeObject(Current);
  if (!obj) return;
  TColumnDef* def = fWithColumns ? GetColumnDef(Current) : nullptr;
  if (OnChange) OnChange(obj, Current.column(), def, Current);
  def = fWithColumns ? GetColumnDef(Current) : nullptr;  // the handler may have read other rows
  TVelaObject* part = def ? def->CProps.Part : obj;
  // TrackMe or the owner queries may throw; any enabling not reached then keeps its previous
  // state.
  try {
    fTrack1->setEnabled(!fPopupMode && part && part->TrackMe());
    fInsertEnabled = !fPopupMode && part && part->SOwner() && part->SOwner()->GetNumInsertClasses() > 0;
  } catch (...) {
  }
}

void TVelaBrowser::VisibleChanged() {
  if (OnVisibleChanged) OnVisibleChanged(this);
}

void TVelaBrowser::FilterChanged() {
  if (OnFilterChanged) OnFilterChanged(this);
  // The handler is told first; then visibility is recomputed, cached column objects are dropped
  // and the rows are repainted.
  EnumerateNodesVisible();
  fModel->ColDefs().ForgetObjects();
  fView->RegistryDirty();
  fView->viewport()->update();
}

void TVelaBrowser::Expanded(const QModelIndex& Index) {
  fModel->SetExpanded(Index, true);
  fView->RegistryDirty();
}

void TVelaBrowser::Collapsed(const QModelIndex& Index) {
  // The root object's row stays open in tree mode.
  if (!AsListView() && !Index.parent().isValid()) {
    fView->ExpandRow(Index);
    return;
  }
  fModel->SetExpanded(Index, false);
  // The object hears DoExpand; any exception from it is swallowed.
  if (TVelaObject* obj = GetNodeObject(Index)) {
    try {
      obj->DoExpand();
    } catch (...) {
    }
  }
  // A collapse that hides the focused row hands the focus to the collapsed row.
  for (QModelIndex p = fView->currentIndex().parent(); p.isValid(); p = p.parent())
    if (p == Index.sibling(Index.row(), 0)) {
      FocusNode(Index);
      break;
    }
  // Children of collapsed rows are freed and made again on the next expansion.
  fModel->RemoveChildren(Index);
  fView->RegistryDirty();
}

bool TVelaBrowser::ViewKeyPress(QKeyEvent* Event) {
  const int key = Event->key();
  const Qt::KeyboardModifiers mods = Event->modifiers();
  const bool ctrl = mods & Qt::ControlModifier;
  const QModelIndex current = fView->currentIndex();
  const QModelIndex row = current.isValid() ? current.sibling(current.row(), 0) : QModelIndex();
  // The copy shortcut copies the selected rows only in column mode; otherwise the key goes on to
  // the switch below.
  if (Event->matches(QKeySequence::Copy) && fWithColumns) {
    CopySelectedRows();
    return true;
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      int k = key;
      // InpBoxKeyDown sets k to 0 when the input box took the key, and then nothing else happens.
      InpBoxKeyDown(k, mods);  // the numeric input box may take it
      if (k == 0) return true;
      // In column mode Enter opens the focused cell; in tree mode it reports a double click on the
      // selected object.
      if (fWithColumns) {
        ActivateCell(0, mods);
        return true;
      }
      if (OnSelectDblClick && Selected()) OnSelectDblClick(this, row, Selected());
      return true;
    }
    case Qt::Key_Left:
      // Ctrl+Left collapses an open row, or else focuses its parent unless that parent holds the
      // root object. Without Ctrl the view handles the key.
      if (!ctrl || !row.isValid()) return false;
      if (fView->isExpanded(row)) {
        fView->collapse(row);
      } else if (row.parent().isValid() && GetNodeObject(row.parent()) && GetNodeObject(row.parent()) != RootObject()) {
        FocusNode(row.parent());
      }
      return true;
    case Qt::Key_Right:
      if (!ctrl || !row.isValid()) return false;
      if (!fView->isExpanded(row)) fView->ExpandRow(row);
      return true;
    case Qt::Key_F9:
      // F9 toggles the row and Ctrl+F9 only collapses it; without a row the key is still consumed.
      if (!row.isValid()) return true;
      if (ctrl) {
        if (fView->isExpanded(row)) fView->collapse(row);
      } else {
        fView->setExpanded(row, !fView->isExpanded(row));
      }
      return true;
    case Qt::Key_F2:
      // Opens the focused cell as Enter does.
      if (!fWithColumns || mods != Qt::NoModifier) return false;
      ActivateCell(0, mods);
      return true;
    case Qt::Key_Insert:
      // Insert is consumed even while inserting is disabled.
      if (fInsertEnabled) Insert1Click();
      return true;
    case Qt::Key_Delete: Delete1Click(); return true;
    default: return false;
  }
}

void TVelaBrowser::ViewClicked(const QModelIndex& Index) {
  // Reports the first-column index of the clicked row together with that row's object.
  if (OnSelectClick && Index.isValid()) OnSelectClick(this, Index.sibling(Index.row(), 0), GetNodeObject(Index));
}

void TVelaBrowser::SetTreePopupMenu(QMenu* Menu) {
  // A null menu or the current one changes nothing. Otherwise Explore is appended after a
  // separator and the new menu replaces the old one.
  if (!Menu || Menu == fPopupMenu2) return;
  Menu->addSeparator();
  Menu->addAction(fExplore1);
  fPopupMenu2 = Menu;
}

void TVelaBrowser::keyPressEvent(QKeyEvent* Event) {
  // Delete and Insert that reach the frame itself get the same handling as in the view.
  if (Event->key() == Qt::Key_Delete || Event->key() == Qt::Key_Insert) {
    ViewKeyPress(Event);
    return;
  }
  QFrame::keyPressEvent(Event);
}

void TVelaBrowser::CopySelectedRows() {
  const TBrowserTable table = ShownTable(*this, true);
  // The clipboard is left untouched when the shown table has no rows.
  if (table.RowCount() > 0) QGuiApplication::clipboard()->setText(table.ToTabSeparated());
}

}  // namespace vela
