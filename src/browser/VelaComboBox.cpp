/*
 * Implements a drop-down list bound to one field of an object. ReadValue reads the field's number.
 * For list kinds it reloads the choices from the object's selection list and selects the item with
 * that stored value; for other kinds the number is the item index. WriteValue packs the chosen
 * value or index into a field buffer, hands it to OnSetField or DoSetField, and reads the field
 * back. The fUpdating counter, held through TUpdating during every programmatic change, keeps
 * those changes from counting as an operator's choice in fChosen or from writing. WritePending
 * sends a choice that has not been written yet.
 */
#include "browser/VelaComboBox.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstring>

#include "browser/ControlMenus.h"
#include "framework/FieldValues.h"
#include "framework/SConstants.h"
#include "framework/velaobject.h"
#include "platform/LogCategories.h"

namespace vela {

namespace {

// Each item's value is kept under this role, separate from the user data addItem stores.
constexpr int kValueRole = Qt::UserRole + 1;

// Scoped guard: the counter stays above zero while any guard lives and drops again even when an
// exception unwinds, so nested reads balance.
struct TUpdating {
  explicit TUpdating(int& c) : count(c) { ++count; }
  ~TUpdating() { --count; }
  int& count;
};

// Items painted by the bound object: a framed square picture, then the text.
class TGraphicItemDelegate : public QStyledItemDelegate {
 public:
  explicit TGraphicItemDelegate(TsaComboBox* Box) : QStyledItemDelegate(Box), fBox(Box) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Adds 36 pixels of width for the picture and keeps each row at least 32 pixels high.
    return {s.width() + 36, std::max(s.height(), 32)};
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // The base delegate paints only background and selection; the text is drawn beside the picture
    // below.
    opt.text.clear();
    QStyledItemDelegate::paint(p, opt, index);
    const QRect r = option.rect;
    // A square as tall as the row minus 4, inset 2 pixels from the top-left corner.
    const QRect icon(r.left() + 2, r.top() + 2, r.height() - 4, r.height() - 4);
    if (TVelaObject* o = fBox->MyObject()) {
      const intptr_t value = index.data(kValueRole).value<qlonglong>();
      // The object paints the picture from the item's row and a pointer to its stored value.
      o->PaintImage(p, icon, fBox->FieldKind(), fBox->FieldId(), index.row(), &value);
    }
    p->save();
    p->setPen(option.palette.color(QPalette::Text));
    p->drawRect(icon.adjusted(0, 0, -1, -1));
    QFont f = p->font();
    f.setPointSize(9);
    p->setFont(f);
    p->drawText(r.adjusted(icon.width() + 8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                index.data(Qt::DisplayRole).toString());
    p->restore();
  }

 private:
  TsaComboBox* fBox;
};

}  // namespace

TsaComboBox::TsaComboBox(QWidget* Parent) : QComboBox(Parent) {
  setEditable(false);
  setMaxVisibleItems(16);
  // Only activation, which comes from the operator, writes the field.
  connect(this, &QComboBox::activated, this, [this](int) { WriteValue(); });
  connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
    // Index changes made while updating do not mark a pending choice.
    if (!Updating()) fChosen = true;
  });
}

TsaComboBox::~TsaComboBox() { fBinding.Release(); }

bool TsaComboBox::IsListKind(TSFieldKind Kind) {
  return Kind == FK_WordKind || Kind == FK_ByteKind || Kind == FK_IntegerKind || Kind == FK_Graphic ||
         Kind == FK_PackedPalettes;
}

void TsaComboBox::SetMyObject(TVelaObject* Obj) {
  // A false result means the binding did not change, so nothing is reloaded.
  if (!fBinding.Bind(Obj)) return;
  if (!Obj) {
    // Clearing changes the current index, so it runs under the guard to stay out of fChosen.
    TUpdating updating(fUpdating);
    clear();
    return;
  }
  ReadValue();
}

void TsaComboBox::SetDrawGr(bool v) {
  fDrawGr = v;
  setItemDelegate(v ? static_cast<QAbstractItemDelegate*>(new TGraphicItemDelegate(this))
                    : new QStyledItemDelegate(this));
  // Graphic rows are taller, so fewer are shown at once.
  setMaxVisibleItems(v ? 8 : 16);
}

void TsaComboBox::LoadItems() {
  TParamsOpt opt;
  InitParamsOpt(opt);
  TSelectionList list = MyObject()->GetSelectionList(fFieldKind, fFieldId, opt, 0, 0);
  if (fSorted)
    std::stable_sort(list.begin(), list.end(), [](const TSelectionEntry& a, const TSelectionEntry& b) {
      return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
    });
  clear();
  for (const TSelectionEntry& e : list) addItem(e.Text, QVariant::fromValue<qlonglong>(e.Value));
  // The values travel in the item data; keep them under our own role too.
  for (int i = 0; i < count(); ++i) setItemData(i, itemData(i), kValueRole);
}

void TsaComboBox::ReadValue() {
  TVelaObject* obj = MyObject();
  if (!obj) return;
  TUpdating updating(fUpdating);
  // A failing object leaves the shown item as it is.
  try {
    // FN may throw; the catch below leaves the shown item as it is.
    const int32_t value = obj->FN(fFieldKind, fFieldId, 0, 0);
    if (IsListKind(fFieldKind)) {
      LoadItems();
      int shown = -1;
      for (int i = 0; i < count(); ++i)
        if (itemData(i, kValueRole).value<qlonglong>() == value) shown = i;
      // With no match, -1 shows no selection, and the placeholder carries the field's text
      // instead.
      setCurrentIndex(shown);
      // A value the list does not offer is still shown, as the field's text.
      setPlaceholderText(shown < 0 ? obj->FF(fFieldKind, fFieldId) : QString());
    } else if (value >= 0 && value < count()) {
      setCurrentIndex(value);
    }
  } catch (...) {
    TraceSwallowed(lcBrowser(), __func__);
  }
}

bool TsaComboBox::WriteValue() {
  TVelaObject* obj = MyObject();
  // Refuses while updating, when unbound, or when nothing is selected.
  if (Updating() || !obj || currentIndex() < 0) return false;
  uint8_t data[kMaxFieldData] = {};
  if (IsListKind(fFieldKind)) {
    const qlonglong value = itemData(currentIndex(), kValueRole).value<qlonglong>();
    if (fFieldKind == FK_Graphic || fFieldKind == FK_PackedPalettes) {
      const intptr_t v = static_cast<intptr_t>(value);
      // Graphic and palette kinds get the raw pointer-sized value in the buffer.
      std::memcpy(data, &v, sizeof v);
    } else {
      // Other list kinds are stored in the field's own width by PutFieldNumber.
      PutFieldNumber(fFieldKind, data, static_cast<uint32_t>(value));
    }
  } else {
    const int32_t index = currentIndex();
    // Non-list kinds store the selected index as 4 bytes.
    std::memcpy(data, &index, 4);
  }
  // Cleared before writing, so a refused write is not retried by WritePending.
  fChosen = false;
  const bool taken = OnSetField ? OnSetField(this, obj, fFieldKind, fFieldId, data)
                                : obj->DoSetField(true, fFieldKind, fFieldId, data, fFieldParam2, 0);
  // The read-back shows what the object now holds, also after a refused write.
  ReadValue();
  return taken;
}

// The short-circuit writes only when the operator chose since the last write.
bool TsaComboBox::WritePending() { return fChosen && WriteValue(); }

void TsaComboBox::showPopup() {
  fCancelling = false;
  fAboutToDrop = true;
  // Reloads the choices before dropping, so the list reflects the object's current state.
  if (MyObject() && IsListKind(fFieldKind)) ReadValue();
  QComboBox::showPopup();
  // Reports a list that did not open.
  if (!view()->isVisible() && OnNotDropped) OnNotDropped(this);
}

void TsaComboBox::hidePopup() {
  QComboBox::hidePopup();
  fAboutToDrop = false;
  // A pick closes the list before it is reported as activated, so only a
  // cancelled list reads the object again here.
  if (fCancelling) ReadValue();
  fCancelling = false;
}

void TsaComboBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // Marks the Escape press so that hidePopup restores the object's value.
    fCancelling = true;
    QComboBox::keyPressEvent(e);
    return;
  }
  // Typed characters do not pick items.
  if (!e->text().isEmpty() && e->text().at(0).isPrint()) {
    e->accept();
    return;
  }
  QComboBox::keyPressEvent(e);
}

void TsaComboBox::contextMenuEvent(QContextMenuEvent* e) {
  // The default menu appears only when ShowFieldMenu reports it showed nothing.
  if (ShowFieldMenu(MyObject(), this, fFieldKind, fFieldId, nullptr, e->pos().x(), e->pos().y())) {
    e->accept();
    return;
  }
  QComboBox::contextMenuEvent(e);
}

void TsaComboBox::Dispatch(TMessage& Message) {
  auto* obj = reinterpret_cast<TVelaObject*>(Message.WParam);
  switch (Message.Msg) {
    case CM_BindObject: SetMyObject(obj); return;
    // Flushes an operator's choice that has not been written yet.
    case CM_WritePending: WritePending(); return;
    case SOM_StatusDirty:
      // ReportsOn decides whether the status report belongs to this binding.
      if (fBinding.ReportsOn(Message)) ReadValue();
      return;
    case SOM_DataChanged:
      if (fBinding.Holds(obj)) ReadValue();
      return;
    case SOM_ToBeDeleted:
      if (fBinding.GoesWith(obj)) SetMyObject(nullptr);
      return;
    default: return;
  }
}

}  // namespace vela
