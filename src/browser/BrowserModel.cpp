/*
 * Builds a tree item model over TVelaObject rows for the browser view. Each TBrowserNode owns its
 * children through unique_ptr, keeps its own row number and is the internal pointer of its
 * indexes. Rows are made by Build, AddAllSubs, FillChildren and InsertNode, or lazily through
 * canFetchMore and fetchMore, and host callbacks (OnAddnode, AddProc, OnGetSubs) can decide which
 * objects appear. With columns on, each row's cells come from the column set that the fColDefs
 * cache gives for the row's object, and the column count is grown to cover sets as they appear.
 * Clearing, removing, reordering and rebuilding call ForgetObjects so the cache reads sets again.
 */
#include "browser/BrowserModel.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

#include "browser/BrowserIcons.h"
#include "browser/ThemeColours.h"
#include "framework/velaobject.h"
#include "platform/LogCategories.h"

namespace vela {

// ThemeColours() is read on each call, so the colour follows the current theme.
QColor ProblemBackground() { return ThemeColours().ProblemBackground; }
QColor ProblemFrame() { return ThemeColours().ProblemFrame; }

namespace {
// Emphasis comes only from a part object. Cells of the row object itself get the default
// TCellEmphasis.
TCellEmphasis EmphasisOf(TVelaObject* part, const TLParam& p) {
  return part ? part->CellEmphasis(p.FK, p.ID) : TCellEmphasis{};
}

// Unpacks a packed colour with red in the low byte, green in the next and blue in the third,
// ignoring the top byte. Example: 0x0000FF gives pure red.
QColor FromTColor(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Anything but left or right justify, taCenter included, gives centred text.
Qt::Alignment AlignmentOf(TAlignment a) {
  switch (a) {
    case taLeftJustify: return Qt::AlignLeft | Qt::AlignVCenter;
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: break;
  }
  return Qt::AlignCenter;
}
}  // namespace

// Counts ancestors minus one, so the root's direct children are level 0. The root itself also
// gives 0 through the clamp.
int TBrowserNode::Level() const {
  int level = -1;
  for (const TBrowserNode* p = Parent; p; p = p->Parent) ++level;
  return std::max(level, 0);
}

// The root is marked as having its children made, so it is never fetched. The callbacks wire the
// cache to this model's display options and column growth.
TBrowserModel::TBrowserModel(QObject* parent) : QAbstractItemModel(parent), fRoot(std::make_unique<TBrowserNode>()) {
  fRoot->ChildrenCreated = true;
  fColDefs.PrepareOpt = [this](TParamsOpt& opt) { PrepareOpt(opt); };
  fColDefs.OnSetCreated = [this](TColumndefs* set) {
    if (OnNewSet) OnNewSet(set);
    // Growth is queued at most once until CheckColumnCount runs, and only for a set wider than the
    // current column count.
    if (!fWithColumns || set->Count() <= fColumnCount || fColumnCheckQueued) return;
    // Sets are often made while the view paints: grow the columns afterwards.
    fColumnCheckQueued = true;
    // Queued, so beginInsertColumns does not run inside the paint or data call that made the set.
    QMetaObject::invokeMethod(this, &TBrowserModel::CheckColumnCount, Qt::QueuedConnection);
  };
}

TBrowserModel::~TBrowserModel() = default;

void TBrowserModel::PrepareOpt(TParamsOpt& Opt) const {
  if (DisplayOptions) DisplayOptions(Opt);
}

// ---------------------------------------------------------------------------
// QAbstractItemModel

TBrowserNode* TBrowserModel::NodeOf(const QModelIndex& Index) const {
  // The invalid index means no node at all, not the root.
  return Index.isValid() ? static_cast<TBrowserNode*>(Index.internalPointer()) : nullptr;
}

QModelIndex TBrowserModel::IndexOf(const TBrowserNode* Node, int Column) const {
  // The root maps to the invalid index, as Qt expects for the top-level parent.
  if (!Node || Node == fRoot.get()) return QModelIndex();
  return createIndex(Node->Row, Column, const_cast<TBrowserNode*>(Node));
}

TVelaObject* TBrowserModel::ObjectOf(const QModelIndex& Index) const {
  TBrowserNode* node = NodeOf(Index);
  return node ? node->Obj : nullptr;
}

QModelIndex TBrowserModel::index(int row, int column, const QModelIndex& parent) const {
  const TBrowserNode* p = parent.isValid() ? NodeOf(parent) : fRoot.get();
  // The invalid parent stands for the root. Columns past columnCount and rows outside the parent's
  // children give no index.
  if (!p || row < 0 || column < 0 || column >= columnCount() || row >= static_cast<int>(p->Children.size()))
    return QModelIndex();
  return createIndex(row, column, p->Children[row].get());
}

QModelIndex TBrowserModel::parent(const QModelIndex& child) const {
  const TBrowserNode* node = NodeOf(child);
  // A parent index always uses column 0, and rows under the root have the invalid parent.
  if (!node || !node->Parent || node->Parent == fRoot.get()) return QModelIndex();
  return createIndex(node->Parent->Row, 0, node->Parent);
}

int TBrowserModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 has children, following Qt's tree convention.
  if (parent.column() > 0) return 0;
  const TBrowserNode* p = parent.isValid() ? NodeOf(parent) : fRoot.get();
  return p ? static_cast<int>(p->Children.size()) : 0;
}

int TBrowserModel::columnCount(const QModelIndex&) const { return fWithColumns ? fColumnCount : 1; }

bool TBrowserModel::hasChildren(const QModelIndex& parent) const {
  if (parent.column() > 0) return false;
  const TBrowserNode* p = parent.isValid() ? NodeOf(parent) : fRoot.get();
  if (!p) return false;
  if (p->ChildrenCreated) return !p->Children.empty();
  // Before its children are made, a node's HasChildren guess decides the expand mark. A simple
  // list never shows one.
  return p->HasChildren && !fSimpleList;
}

bool TBrowserModel::canFetchMore(const QModelIndex& parent) const {
  const TBrowserNode* p = NodeOf(parent);
  return p && !p->ChildrenCreated && p->HasChildren && !fSimpleList;
}

void TBrowserModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  // Builds the children at once, then calls the object's DoExpand. Exceptions from DoExpand are
  // logged and swallowed.
  FillChildren(parent, true);
  if (TVelaObject* obj = ObjectOf(parent)) {
    try {
      obj->DoExpand();
    } catch (...) {
      TraceSwallowed(lcBrowser(), __func__);
    }
  }
}

Qt::ItemFlags TBrowserModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Every valid cell can be dragged and dropped on, but it is editable only with columns on.
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  if (fWithColumns) f |= Qt::ItemIsEditable;
  return f;
}

QVariant TBrowserModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0) return QVariant();
  // Sections without header data are blank, except that the single column of no-column mode is
  // titled "Browser".
  if (section >= static_cast<int>(fHeader.size())) {
    if (role == Qt::DisplayRole && section == 0 && !fWithColumns) return QStringLiteral("Browser");
    return QVariant();
  }
  const THeaderColumn& c = fHeader[section];
  switch (role) {
    case Qt::DisplayRole: return c.Head;
    case Qt::ToolTipRole: return c.FullHeader;
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(c.Centred ? Qt::Alignment(Qt::AlignCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::DecorationRole: return c.Icon.isNull() ? QVariant() : QVariant(c.Icon);
    default: return QVariant();
  }
}

// ---------------------------------------------------------------------------
// Cell data

TColumndefs* TBrowserModel::SetOfRow(const QModelIndex& Index, bool Force) const {
  TBrowserNode* node = NodeOf(Index);
  if (!node) return fColDefs.Refresh(0, nullptr, false);
  // The invalid index asks the cache with row 0 and no object. A simple list always forces a read,
  // since each of its rows shares one object.
  return fColDefs.Refresh(static_cast<uint32_t>(node->Row), node->Obj, Force || fSimpleList);
}

TColumnDef* TBrowserModel::ColumnDef(const QModelIndex& Index) const {
  TBrowserNode* node = NodeOf(Index);
  if (!node) return nullptr;
  // The set is re-read whenever another object than the last one asks (the
  // cache's own rule); a row that paints re-reads it first, so its cells
  // reuse that reading. In a simple list every row shows the same object, so
  // another row re-reads too.
  const bool force = fNodeCount <= 1 || (fSimpleList && node != fLastNode);
  // Written from a const method. It is reset to null by Clear, removals and reorders.
  fLastNode = node;
  return fColDefs.ColumnDef(static_cast<uint32_t>(node->Row), node->Obj, force, Index.column());
}

QString TBrowserModel::CellText(const QModelIndex& Index) const { return data(Index, Qt::DisplayRole).toString(); }

QVariant TBrowserModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  // This is the same as fWithColumns, or OnGetPDef() set together with at least one cached set.
  const bool useDefs = (fWithColumns || fColDefs.OnGetPDef()) && (fWithColumns || fColDefs.Count() > 0);
  TColumnDef* def = useDefs ? ColumnDef(index) : nullptr;
  return CellData(index, role, def, useDefs);
}

// Lets a view ask several roles at once. An invalid index clears every requested role.
void TBrowserModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const {
  if (!index.isValid()) {
    for (QModelRoleData& rd : roleDataSpan) rd.clearData();
    return;
  }
  const bool useDefs = (fWithColumns || fColDefs.OnGetPDef()) && (fWithColumns || fColDefs.Count() > 0);
  // One definition lookup for all the roles the painter asks at once.
  TColumnDef* def = useDefs ? ColumnDef(index) : nullptr;
  for (QModelRoleData& rd : roleDataSpan) rd.setData(CellData(index, rd.role(), def, useDefs));
}

// Answers in this order: the images of column 0, then the text used without definitions, then the
// roles driven by definitions. Exceptions from object calls give empty text or null.
QVariant TBrowserModel::CellData(const QModelIndex& Index, int Role, TColumnDef* Def, bool HaveDefs) const {
  TBrowserNode* node = NodeOf(Index);
  TVelaObject* obj = node ? node->Obj : nullptr;
  const int column = Index.column();
  try {
    // Row images of the main column come from the row object itself.
    if (column == 0 && obj) {
      if (Role == BR_NodeImage || Role == Qt::DecorationRole) {
        int image = -1;
        // OnGetImageIndex may supply the image. When it is absent or returns false, the object's
        // image for the node's expanded state is used.
        if (!OnGetImageIndex || !OnGetImageIndex(obj, Index, image)) image = obj->GetImageindex(node->Expanded);
        if (Role == BR_NodeImage) return image;
        const QIcon icon = ListIcon(IL_Network, image);
        return icon.isNull() ? QVariant() : QVariant(icon);
      }
      if (Role == BR_StateImage || Role == BR_StateIcon) {
        const int image = obj->GetStateindex();
        if (Role == BR_StateImage) return image;
        const QIcon icon = ListIcon(IL_State, image);
        return icon.isNull() ? QVariant() : QVariant(icon);
      }
    }
    if (!HaveDefs) {
      // Without definitions a cell shows the object's NodeText, or "---" for a node with no
      // object.
      if (Role == Qt::DisplayRole) return obj ? obj->NodeText() : QStringLiteral("---");
      return QVariant();
    }
    if (Role == BR_HasDefinition) return Def != nullptr;
    if (!Def) {
      // A row without any set shows "---"; columns beyond a row's own set are not shown at all.
      if (Role == Qt::DisplayRole) return (!obj || !fColDefs.LastCDefs) ? QStringLiteral("---") : QString();
      if (Role == BR_FieldKind) return -1;
      return QVariant();
    }
    const TLParam& p = Def->CProps;
    TVelaObject* part = p.Part;
    // Most roles read from the part named by the definition, and from the row object when there is
    // none.
    TVelaObject* target = part ? part : obj;
    switch (Role) {
      case Qt::DisplayRole: {
        if (!obj) return QStringLiteral("---");
        // An edit on its way shows the value asked for, not the old one.
        if (TCellPending pending = target ? target->CellPending(p.FK, p.ID) : TCellPending{}; !pending.Value.isNull())
          return pending.Value;
        // Options are made fresh for each cell, and the host hook adjusts them last.
        TParamsOpt opt;
        InitParamsOpt(opt);
        PrepareOpt(opt);
        QString text;
        const bool wholeKind = p.FK == FK_Byte || p.FK == FK_Word || p.FK == FK_Integer || p.FK == FK_LongWord;
        if (part && p.ZeroAsOne && wholeKind) {
          // A field the object shows as empty (a port without DMX has no
          // universe) stays empty instead of reading "1".
          text = part->FFProps(p, &opt);
          // The object's stored value is zero-based. Example: FN gives 0, shown as "1".
          if (!text.isEmpty()) text = QString::number(part->FN(p.FK, p.ID, static_cast<uint16_t>(p.Param2), 0) + 1);
        } else if (part && p.FK == FK_Parameter)
          text = obj->FFProps(p, &opt);
        else if (part)
          text = part->FFProps(p, &opt);
        else
          text = obj->FFProps(p, &opt);
        // An empty text field in the main column with DisplayId 0 falls back to the node's text.
        if (column == 0 && p.FK == FK_Text && p.DisplayId == 0 && text.isEmpty()) text = obj->NodeText();
        return text;
      }
      case Qt::AccessibleDescriptionRole:
      case BR_ColumnTitle: return p.Head;
      case Qt::AccessibleTextRole:
        // A colour cell has no text; a screen reader reads the colour.
        if (p.FK == FK_Color && target) return FromTColor(target->FN(FK_Color, p.ID, 0, 0)).name();
        return QVariant();
      case Qt::ToolTipRole: {
        // Joins the host note, the object's hint and the pending edit's note, one per line.
        // Checkbox columns put the full header first, since they show no title text.
        QString note = OnCellNote && target ? OnCellNote(target, p.FK, p.ID) : QString();
        if (const QString hint = target ? target->CellHint(p.FK, p.ID) : QString(); !hint.isEmpty())
          note = note.isEmpty() ? hint : note + '\n' + hint;
        if (const QString pending = target ? target->CellPending(p.FK, p.ID).Note : QString(); !pending.isEmpty())
          note = note.isEmpty() ? pending : note + '\n' + pending;
        if (p.LPEditMode.Has(LPE_CheckBox) || p.LPEditMode.Has(LPE_CheckBoxHint))
          return note.isEmpty() ? p.FullHeader : p.FullHeader + '\n' + note;
        return note.isEmpty() ? QVariant() : QVariant(note);
      }
      case Qt::BackgroundRole:
        // A non-empty host note marks a problem. The background and BR_Problem make the same test.
        if (OnCellNote && target && !OnCellNote(target, p.FK, p.ID).isEmpty()) return QBrush(ProblemBackground());
        return QVariant();
      case BR_Problem: return OnCellNote && target && !OnCellNote(target, p.FK, p.ID).isEmpty();
      case Qt::TextAlignmentRole: return QVariant::fromValue(AlignmentOf(p.Alignment));
      case Qt::ForegroundRole: return EmphasisOf(part, p).Alert ? QVariant(QBrush(ThemeColours().Alert)) : QVariant();
      case BR_Bold: return p.LPEditMode.Has(LPE_Primary) || EmphasisOf(part, p).Bold;
      case BR_Pending: return target && !target->CellPending(p.FK, p.ID).Value.isNull();
      case BR_FieldKind: return static_cast<int>(p.FK);
      case BR_FieldId: return p.ID;
      case BR_EditModes: return p.LPEditMode.ToBits();
      case BR_CheckImage:
        if (p.FK != FK_Bool || !p.LPEditMode.Has(LPE_CheckBox) || !target) return QVariant();
        // Picks one of two fixed values by whether FN is below 1.
        return target->FN(p.FK, p.ID, 0, 0) < 1 ? 9 : 13;
      case BR_Bar:
        if (p.FK != FK_Word || !p.LPEditMode.Has(LPE_ShowBar) || !target) return QVariant();
        // Scales the Word value into 0..1. Example: 32768 gives about 0.5.
        return static_cast<double>(static_cast<uint16_t>(target->FN(FK_Word, p.ID, 0, 0))) / 65535.0;
      case BR_BarRealTime: return target && target->GetSRtl() == target;
      case BR_Swatch:
        if (p.FK != FK_Color || !target) return QVariant();
        return FromTColor(target->FN(FK_Color, p.ID, 0, 0));
      case BR_PicturePart:
        if (p.FK != FK_Graphic || !target) return QVariant();
        // The object pointer travels as an integer inside the QVariant.
        return QVariant::fromValue(reinterpret_cast<quintptr>(target->MySelf()));
      case BR_NodeImage:
      case Qt::DecorationRole: {
        // Column 0 images of rows with an object were answered above. Here column 0 gets none.
        if (column == 0) return QVariant();
        if (!p.LPEditMode.Has(LPE_Graphic) && !p.LPEditMode.Has(LE_GraphicAnyway))
          return Role == BR_NodeImage ? -1 : QVariant();
        TVelaObject* self = part ? part->MySelf() : obj;
        if (!self) return QVariant();
        int image = self->ImageIndexByFieldId(p.FK, p.ID, static_cast<int>(p.Param2));
        // With LE_GraphicAnyway, a field without an image falls back to the object's own image for
        // the collapsed state.
        if (image == -1 && p.LPEditMode.Has(LE_GraphicAnyway)) image = self->GetImageindex(false);
        if (Role == BR_NodeImage) return image;
        const QIcon icon = ListIcon(IL_Network, image);
        return icon.isNull() ? QVariant() : QVariant(icon);
      }
      default: return QVariant();
    }
  } catch (...) {
    TraceSwallowed(lcBrowser(), __func__);
    // Display text becomes an empty string rather than null, so views show a blank cell.
    return Role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
  }
}

// ---------------------------------------------------------------------------
// Columns

void TBrowserModel::SetWithColumns(bool Value) {
  if (Value == fWithColumns) return;
  // Example: switching on with MaxColumns 5 gives target 5 and inserts columns 1 to 4. When
  // switching off, fColumnCount is 1 afterwards.
  const int target = Value ? std::max({1, fColumnCount, fColDefs.MaxColumns()}) : 1;
  if (Value) {
    fWithColumns = true;
    if (target > 1) {
      beginInsertColumns(QModelIndex(), 1, target - 1);
      fColumnCount = target;
      endInsertColumns();
    }
  } else {
    if (fColumnCount > 1) {
      beginRemoveColumns(QModelIndex(), 1, fColumnCount - 1);
      // Set between begin and end, so columnCount() already reports 1 when endRemoveColumns
      // completes.
      fWithColumns = false;
      fColumnCount = 1;
      endRemoveColumns();
    }
    // Also needed when there were no extra columns to remove.
    fWithColumns = false;
    fHeader.clear();
  }
  fColDefs.ForgetObjects();
}

void TBrowserModel::EnsureColumnCount(int N) {
  // Only grows, and only with columns on. New columns are appended after the existing ones.
  if (!fWithColumns || N <= fColumnCount) return;
  beginInsertColumns(QModelIndex(), fColumnCount, N - 1);
  fColumnCount = N;
  endInsertColumns();
}

void TBrowserModel::CheckColumnCount() {
  // Cleared first, so a set made later queues a new check.
  fColumnCheckQueued = false;
  EnsureColumnCount(fColDefs.MaxColumns());
}

// Rebuilds the header titles from Set. Header icons come from FN with FK_FieldImage, and the last
// argument is 1 when the icon's object is the row object.
void TBrowserModel::SetHeaderSet(TColumndefs* Set, TVelaObject* RowObj) {
  if (!Set) return;
  const int old = static_cast<int>(fHeader.size());
  fHeader.clear();
  for (int i = 0; i < Set->Count(); ++i) {
    const TLParam& p = Set->Def(i)->CProps;
    // Centred is true for every field that is not text.
    THeaderColumn c{p.Head, p.FullHeader, p.FK != FK_Text, QIcon()};
    if (!p.LPEditMode.Has(LE_NoHeaderIcon)) {
      try {
        int image = -1;
        if (p.Part) {
          TVelaObject* self = p.Part->MySelf();
          if (self) image = self->FN(FK_FieldImage, p.FK, static_cast<int>(p.ID), self == RowObj ? 1 : 0);
        } else if (RowObj) {
          image = RowObj->FN(FK_FieldImage, p.FK, static_cast<int>(p.ID), 1);
        }
        c.Icon = ListIcon(IL_Network, image);
      } catch (...) {
        TraceSwallowed(lcBrowser(), __func__);
      }
    }
    fHeader.push_back(std::move(c));
  }
  EnsureColumnCount(Set->Count());
  // Covers both the old and the new range, so sections that lost their title repaint. Example: 6
  // old and 4 new sections signal 0 to 5, clipped to columnCount.
  const int last = std::max(old, static_cast<int>(fHeader.size())) - 1;
  if (last >= 0) emit headerDataChanged(Qt::Horizontal, 0, std::min(last, columnCount() - 1));
}

// ---------------------------------------------------------------------------
// Structure

void TBrowserModel::Clear() {
  // Emits no signals itself. Build and BuildSimpleList call it inside a model reset, and
  // fColumnCount is left as it is.
  fLastNode = nullptr;
  fRoot = std::make_unique<TBrowserNode>();
  fRoot->ChildrenCreated = true;
  fRootObject = nullptr;
  fNodeCount = 0;
  fColDefs.ForgetObjects();
}

int TBrowserModel::CountNodes(const TBrowserNode* Node) const {
  // Counts the node itself plus all its descendants. Build subtracts one for the root.
  int n = 1;
  for (const auto& c : Node->Children) n += CountNodes(c.get());
  return n;
}

void TBrowserModel::Renumber(TBrowserNode* Parent, int From) {
  // Rewrites rows from From onward to their vector position, so indexes made after an insert or
  // erase get the right row.
  for (int i = std::max(From, 0); i < static_cast<int>(Parent->Children.size()); ++i) Parent->Children[i]->Row = i;
}

TBrowserNode* TBrowserModel::AddChild(TBrowserNode* Parent, int Position, TVelaObject* Obj, bool NodeVisible,
                                      int CheckType) {
  const int count = static_cast<int>(Parent->Children.size());
  // A negative position or one past the end appends.
  if (Position < 0 || Position > count) Position = count;
  auto node = std::make_unique<TBrowserNode>();
  node->Obj = Obj;
  node->Parent = Parent;
  node->NodeVisible = NodeVisible;
  node->CheckType = CheckType;
  TBrowserNode* raw = node.get();
  // While building inside a reset, no insert signals are sent and no columns are grown.
  if (!fBuilding) {
    // Columns grow before the row is announced, so the new row's set fits within columnCount when
    // the view learns of it.
    if (fWithColumns) EnsureColumnCount(SetOfRowCount(Obj, Position));
    beginInsertRows(IndexOf(Parent), Position, Position);
  }
  Parent->Children.insert(Parent->Children.begin() + Position, std::move(node));
  Renumber(Parent, Position);
  ++fNodeCount;
  if (!fBuilding) endInsertRows();
  return raw;
}

int TBrowserModel::SetOfRowCount(TVelaObject* Obj, int Row) const {
  // Forces a read of that object's set. No set gives 0.
  TColumndefs* set = fColDefs.Refresh(static_cast<uint32_t>(Row), Obj, true);
  return set ? set->Count() : 0;
}

std::vector<TVelaObject*> TBrowserModel::SubsOf(TVelaObject* Obj) const {
  std::vector<TVelaObject*> shown;
  if (!Obj) return shown;
  // The host's list takes the place of the object's own subs. Null entries are dropped either way.
  if (OnGetSubs) {
    OnGetSubs(Obj, shown);
    std::erase(shown, nullptr);
    return shown;
  }
  const int count = Obj->Subcount();
  shown.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i)
    if (TVelaObject* sub = Obj->Sub(i)) shown.push_back(sub);
  return shown;
}

bool TBrowserModel::HasSubs(TVelaObject* Obj) const {
  if (!Obj) return false;
  // Without a host's list no list is made just to count.
  return OnGetSubs ? !SubsOf(Obj).empty() : Obj->Subcount() > 0;
}

// OnAddnode can veto a node before it is added, even before the null check. In list view the top
// object fills the root, so its subs become the top rows.
void TBrowserModel::AddAllSubs(TBrowserNode* Parent, TVelaObject* s, bool Anyway) {
  bool visible = true;
  int checkType = 0;
  if (OnAddnode && !OnAddnode(s, visible, checkType)) return;
  if (!s) return;
  TBrowserNode* node = nullptr;
  if (!fAsListView || Parent) {
    node = AddChild(Parent ? Parent : fRoot.get(), -1, s, visible, checkType);
  } else {
    node = fRoot.get();  // list mode: the root object has no row of its own
    node->Obj = s;
  }
  // AddProc may add the children itself. ChildrenCreated is true while it runs and is restored if
  // it declines.
  if (AddProc) {
    const bool made = node->ChildrenCreated;
    node->ChildrenCreated = true;  // the handler adds the children itself
    if (AddProc(IndexOf(node), s, Anyway)) return;
    node->ChildrenCreated = made;
  }
  // No subs makes a leaf. Anyway, or the list-view root, makes children now, each one level deep
  // with Anyway false. Otherwise children wait for fetchMore.
  if (!HasSubs(s)) {
    node->HasChildren = false;
    node->ChildrenCreated = true;
  } else if (Anyway || (fAsListView && !Parent)) {
    node->ChildrenCreated = true;
    for (TVelaObject* sub : SubsOf(s)) AddAllSubs(node, sub, false);
  } else {
    node->HasChildren = true;
  }
}

void TBrowserModel::Build(TVelaObject* s) {
  beginResetModel();
  Clear();
  fSimpleList = false;
  // Set before the rows are added, so FillChildren can compare against the root object later.
  fRootObject = s;
  if (s) {
    try {
      s->SetImageLists();
    } catch (...) {
      TraceSwallowed(lcBrowser(), __func__);
    }
  }
  // Per-row signals are suppressed while building, and exceptions are swallowed so endResetModel
  // always runs.
  fBuilding = true;
  try {
    AddAllSubs(nullptr, s, false);
  } catch (...) {
    TraceSwallowed(lcBrowser(), __func__);
  }
  fBuilding = false;
  fNodeCount = CountNodes(fRoot.get()) - 1;
  if (fWithColumns) {
    // The column count covers the sets of the rows made now.
    int most = 1;
    // Visits every node made so far, so the count covers the widest set among them.
    std::vector<const TBrowserNode*> stack{fRoot.get()};
    while (!stack.empty()) {
      const TBrowserNode* n = stack.back();
      stack.pop_back();
      for (const auto& c : n->Children) {
        most = std::max(most, SetOfRowCount(c->Obj, c->Row));
        stack.push_back(c.get());
      }
    }
    fColumnCount = std::max(most, fColDefs.MaxColumns());
  }
  fColDefs.ForgetObjects();
  endResetModel();
}

// Makes Count rows that all show Obj and have no children. fColumnCount is raised from the first
// 64 rows' sets only and is not reset here.
void TBrowserModel::BuildSimpleList(TVelaObject* Obj, int Count) {
  beginResetModel();
  Clear();
  fSimpleList = true;
  fBuilding = true;
  for (int i = 0; i < Count; ++i) {
    TBrowserNode* node = AddChild(fRoot.get(), -1, Obj, true, 0);
    node->ChildrenCreated = true;
  }
  fBuilding = false;
  if (fWithColumns)
    for (int i = 0; i < std::min(Count, 64); ++i) fColumnCount = std::max(fColumnCount, SetOfRowCount(Obj, i));
  fColDefs.ForgetObjects();
  endResetModel();
}

QModelIndex TBrowserModel::InsertNode(const QModelIndex& Parent, int Position, TVelaObject* Obj, bool NodeVisible,
                                      int CheckType) {
  TBrowserNode* p = Parent.isValid() ? NodeOf(Parent) : fRoot.get();
  if (!p || !Obj) return QModelIndex();
  // A node whose children were never made gets them made first. If Obj then already appears, its
  // index is returned instead of a duplicate.
  if (!p->ChildrenCreated) {
    // A node whose children were never made gets them made first.
    FillChildren(Parent, true);
    QModelIndex existing = FindChild(Parent, Obj);
    if (existing.isValid()) return existing;
  }
  TBrowserNode* node = AddChild(p, Position, Obj, NodeVisible, CheckType);
  node->HasChildren = HasSubs(Obj);
  node->ChildrenCreated = !node->HasChildren;
  // The parent is marked as having children, so its expand mark shows.
  if (!p->HasChildren) p->HasChildren = true;
  return IndexOf(node);
}

void TBrowserModel::RemoveNode(const QModelIndex& Index) {
  TBrowserNode* node = NodeOf(Index);
  // The root has no parent and cannot be removed. The node count drops by the whole subtree.
  if (!node || !node->Parent) return;
  TBrowserNode* p = node->Parent;
  const int row = node->Row;
  beginRemoveRows(IndexOf(p), row, row);
  fNodeCount -= CountNodes(node);
  fLastNode = nullptr;
  p->Children.erase(p->Children.begin() + row);
  Renumber(p, row);
  fColDefs.ForgetObjects();
  endRemoveRows();
}

void TBrowserModel::RemoveChildren(const QModelIndex& Index) {
  TBrowserNode* node = Index.isValid() ? NodeOf(Index) : fRoot.get();
  if (!node) return;
  const int n = static_cast<int>(node->Children.size());
  if (n > 0) {
    beginRemoveRows(Index, 0, n - 1);
    for (const auto& c : node->Children) fNodeCount -= CountNodes(c.get());
    node->Children.clear();
    fLastNode = nullptr;
    fColDefs.ForgetObjects();
    endRemoveRows();
  }
  // The node goes back to the unmade state and HasChildren is checked again, so expanding it
  // fetches anew. The invalid index clears the top rows.
  node->ChildrenCreated = false;
  node->HasChildren = node->Obj && HasSubs(node->Obj);
  emit ChildMarkChanged(Index);
}

bool TBrowserModel::FillChildren(const QModelIndex& Index, bool Anyway) {
  TBrowserNode* node = Index.isValid() ? NodeOf(Index) : fRoot.get();
  if (!node) return false;
  TVelaObject* s = node->Obj;
  bool visible = true;
  int checkType = 0;
  // OnAddnode's verdict on the node itself is ignored, while a veto on a child skips that child.
  if (OnAddnode) OnAddnode(s, visible, checkType);  // asked, but it does not stop the filling
  if (!s) return false;
  if (AddProc) {
    const bool made = node->ChildrenCreated;
    node->ChildrenCreated = true;
    if (AddProc(Index, s, Anyway)) return false;
    node->ChildrenCreated = made;
  }
  if (!HasSubs(s)) {
    node->HasChildren = false;
    node->ChildrenCreated = true;
    emit ChildMarkChanged(Index);
    return false;
  }
  // The root, or Anyway, makes the children now. Otherwise the node is only marked as having
  // children.
  if (!Index.isValid() || Anyway) {
    node->ChildrenCreated = true;
    for (TVelaObject* sub : SubsOf(s)) {
      bool subVisible = true;
      int subCheck = 0;
      if (OnAddnode && !OnAddnode(sub, subVisible, subCheck)) continue;
      TBrowserNode* child = AddChild(node, -1, sub, subVisible, subCheck);
      child->HasChildren = HasSubs(sub);
      child->ChildrenCreated = !child->HasChildren;
    }
    return false;
  }
  node->HasChildren = true;
  emit ChildMarkChanged(Index);
  // Returns true only in the deferred case when the node shows the root object.
  return s == fRootObject;
}

void TBrowserModel::SetHasChildren(const QModelIndex& Index, bool Value) {
  TBrowserNode* node = NodeOf(Index);
  if (!node) return;
  if (Value) {
    // Marking a made but empty node as having children reopens it for fetching. False takes effect
    // only when no children exist.
    if (node->ChildrenCreated && node->Children.empty()) node->ChildrenCreated = false;
    node->HasChildren = true;
  } else if (node->Children.empty()) {
    node->HasChildren = false;
    node->ChildrenCreated = true;
  }
  emit ChildMarkChanged(Index);
}

// Order[i] is the old position of the child that goes to position i. Example: {2,0,1} moves the
// old third child first. The identity order returns without signals.
void TBrowserModel::ReorderChildren(const QModelIndex& Parent, const std::vector<int>& Order) {
  TBrowserNode* p = Parent.isValid() ? NodeOf(Parent) : fRoot.get();
  if (!p || Order.size() != p->Children.size()) return;
  bool same = true;
  for (size_t i = 0; i < Order.size(); ++i) same = same && Order[i] == static_cast<int>(i);
  if (same) return;
  const QList<QPersistentModelIndex> parents{QPersistentModelIndex(Parent)};
  emit layoutAboutToBeChanged(parents, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<std::unique_ptr<TBrowserNode>> moved(Order.size());
  for (size_t i = 0; i < Order.size(); ++i) moved[i] = std::move(p->Children[static_cast<size_t>(Order[i])]);
  p->Children = std::move(moved);
  Renumber(p, 0);
  // Every persistent index names a node; the node knows its new place.
  QModelIndexList after;
  after.reserve(before.size());
  // Each persistent index keeps its column and follows its node to the new row.
  for (const QModelIndex& index : before) after.append(IndexOf(NodeOf(index), index.column()));
  changePersistentIndexList(before, after);
  fLastNode = nullptr;
  fColDefs.ForgetObjects();
  emit layoutChanged(parents, QAbstractItemModel::VerticalSortHint);
}

void TBrowserModel::SetExpanded(const QModelIndex& Index, bool Value) {
  // Only stored here. CellData passes it to GetImageindex.
  if (TBrowserNode* node = NodeOf(Index)) node->Expanded = Value;
}

QModelIndex TBrowserModel::FindChild(const QModelIndex& Parent, TVelaObject* Obj) const {
  const TBrowserNode* p = Parent.isValid() ? NodeOf(Parent) : fRoot.get();
  if (!p) return QModelIndex();
  for (const auto& c : p->Children)
    if (c->Obj == Obj) return IndexOf(c.get());
  return QModelIndex();
}

// Walks depth first, pushing children reversed so the first match in display order wins.
QModelIndex TBrowserModel::SearchForNode(TVelaObject* s) const {
  if (!s) return QModelIndex();
  std::vector<const TBrowserNode*> stack;
  for (auto it = fRoot->Children.rbegin(); it != fRoot->Children.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    const TBrowserNode* n = stack.back();
    stack.pop_back();
    if (n->Obj == s) return IndexOf(n);
    for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(it->get());
  }
  return QModelIndex();
}

void TBrowserModel::RowChanged(const QModelIndex& Index) {
  if (!Index.isValid()) return;
  // Covers the whole row across every column.
  emit dataChanged(Index.sibling(Index.row(), 0), Index.sibling(Index.row(), columnCount() - 1));
}

// The layout signals change no structure but make views ask for all data again after the cache is
// forgotten.
void TBrowserModel::AllChanged() {
  fColDefs.ForgetObjects();
  emit layoutAboutToBeChanged();
  emit layoutChanged();
}

}  // namespace vela
