/*
 * Binds two Qt drop-down editors to one field of a bound object. The check-list combo shows one
 * checkable item per entry of the object's selection list. It reads each item's tick from one bit
 * of a field value and writes a toggle back through DoSetField as a small record, then re-reads
 * all ticks. The calendar edit shows the field as a date and writes an edited day back. Both
 * register as views of their object while bound, re-read on SOM_DataChanged and unbind on
 * SOM_ToBeDeleted. A positive fUpdating marks their own reads so that they are not written back as
 * edits.
 */
#include "browser/DropDownEditors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QToolButton>
#include <cstring>

#include "framework/SConstants.h"
#include "framework/ViewList.h"
#include "framework/velaobject.h"
#include "platform/DateTime.h"

namespace vela {

TLMDVelaCheckListCombo::TLMDVelaCheckListCombo(QWidget* Parent) : QComboBox(Parent) {
  // A QStandardItemModel is used so that items can carry check states; ItemTicked, Fill and
  // ReadChecks cast model() back to it.
  setModel(new QStandardItemModel(this));
  // Clicks on items tick them instead of closing the list.
  view()->viewport()->installEventFilter(this);
  // The viewport takes the mouse releases and the view itself the Space and Enter keys; both go
  // through eventFilter.
  view()->installEventFilter(this);
}

TLMDVelaCheckListCombo::~TLMDVelaCheckListCombo() {
  // Unregisters only when bound, matching the registration in SetMyObject.
  if (fObject) UnregisterView(this);
}

void TLMDVelaCheckListCombo::SetMyObject(TVelaObject* Obj) {
  // Binding the object already bound does nothing, not even a refill.
  if (Obj == fObject) return;
  if (fObject) UnregisterView(this);
  fObject = Obj;
  if (fObject) RegisterView(this);
  Fill();
}

int TLMDVelaCheckListCombo::BitsPerGroup() const {
  switch (fFieldKind) {
    case Fk_LongBits: return 32;
    case FK_WordBits: return 16;
    default: return 8;
  }
}

uint32_t TLMDVelaCheckListCombo::ItemFieldId(int Item) const {
  // Example: fFieldId 0x00120000 of word bits (16 per group), item 20 is in group 1, so its id is
  // 0x00120001 and its bit is 20 % 16 = 4.
  return (fFieldId & 0xFFFF0000u) | static_cast<uint32_t>(Item / BitsPerGroup());
}

bool TLMDVelaCheckListCombo::ItemTicked(int Item) const {
  auto* m = static_cast<QStandardItemModel*>(model());
  return Item >= 0 && Item < count() && m->item(Item)->checkState() == Qt::Checked;
}

void TLMDVelaCheckListCombo::Fill() {
  // While the list is rebuilt Updating() is true, so ToggleItem ignores anything that arrives
  // meanwhile.
  ++fUpdating;
  clear();
  if (fObject) {
    TParamsOpt opt;
    InitParamsOpt(opt);
    // Items keep the list's order, and item i stands for bit i % bits of group i / bits, so the
    // list must be in bit order.
    const TSelectionList list = fObject->GetSelectionList(fFieldKind, fFieldId, opt, 0, 0);
    auto* m = static_cast<QStandardItemModel*>(model());
    int widest = 0;
    const QFontMetrics fm(font());
    for (const TSelectionEntry& e : list) {
      auto* item = new QStandardItem(e.Text);
      item->setCheckable(true);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      m->appendRow(item);
      widest = std::max(widest, fm.horizontalAdvance(e.Text));
    }
    // The popup is at least as wide as the box and wide enough for the longest text plus 40 pixels
    // for the check box.
    view()->setMinimumWidth(std::max(width(), widest + 40));
  }
  --fUpdating;
  ReadChecks();
}

void TLMDVelaCheckListCombo::ReadChecks() {
  if (!fObject) return;
  ++fUpdating;
  auto* m = static_cast<QStandardItemModel*>(model());
  const int bits = BitsPerGroup();
  for (int i = 0; i < count(); ++i) {
    // One FN call per item, so items of the same group read the same value; with byte bits, item 9
    // reads group 1 and tests bit 1.
    const uint32_t value = static_cast<uint32_t>(fObject->FN(fFieldKind, ItemFieldId(i), 0, 0));
    m->item(i)->setCheckState(((value >> (i % bits)) & 1u) ? Qt::Checked : Qt::Unchecked);
  }
  --fUpdating;
}

void TLMDVelaCheckListCombo::ToggleItem(int Item) {
  if (Updating() || !fObject || Item < 0 || Item >= count()) return;
  // The record: the new state (one byte), then the item's bit as a mask.
  uint8_t record[8] = {};
  // Byte 0 holds the new state (1 sets, 0 clears), bytes 1 to 4 hold the mask in host byte order,
  // and the rest stay zero; item 10 of byte groups gives mask 4 written to group 1.
  record[0] = ItemTicked(Item) ? 0 : 1;
  const uint32_t mask = 1u << (Item % BitsPerGroup());
  std::memcpy(record + 1, &mask, 4);
  fObject->DoSetField(true, fFieldKind, ItemFieldId(Item), record, 0, 0);
  // Ticks are read back from the object rather than flipped locally, so the list shows what the
  // object kept.
  ReadChecks();
}

void TLMDVelaCheckListCombo::showPopup() {
  // Refilling before every opening keeps items and ticks current.
  Fill();
  QComboBox::showPopup();
}

bool TLMDVelaCheckListCombo::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == view()->viewport() && Event->type() == QEvent::MouseButtonRelease) {
    const auto* me = static_cast<QMouseEvent*>(Event);
    const QModelIndex at = view()->indexAt(me->position().toPoint());
    if (at.isValid()) ToggleItem(at.row());
    // Releases are swallowed, even over no item, so a click never closes the list.
    return true;
  }
  if (Watched == view() && Event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if (key == Qt::Key_Space) {
      // With no current item the row is -1, which ToggleItem ignores.
      ToggleItem(view()->currentIndex().row());
      return true;
    }
    // Enter in the open list closes it and ends the edit, as Enter on the box does.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      hidePopup();
      // A copy with the same key and modifiers goes to the box itself, so filters on the box see
      // an ordinary Enter.
      QKeyEvent enter(QEvent::KeyPress, key, static_cast<QKeyEvent*>(Event)->modifiers());
      QApplication::sendEvent(this, &enter);
      return true;
    }
  }
  return QComboBox::eventFilter(Watched, Event);
}

void TLMDVelaCheckListCombo::keyPressEvent(QKeyEvent* e) {
  // Down on a closed box opens the list (and refills it) instead of stepping to the next item.
  if (e->key() == Qt::Key_Down && !view()->isVisible()) {
    showPopup();
    e->accept();
    return;
  }
  QComboBox::keyPressEvent(e);
}

void TLMDVelaCheckListCombo::Dispatch(TMessage& Message) {
  // WParam carries the object the message is about.
  auto* obj = reinterpret_cast<TVelaObject*>(Message.WParam);
  if (Message.Msg == SOM_DataChanged && fObject && obj == fObject) ReadChecks();
  // Unbinds when the object or any of its owners is about to go, so fObject is dropped before it
  // is freed.
  if (Message.Msg == SOM_ToBeDeleted && fObject && obj && (obj == fObject || fObject->HasOwner(obj)))
    SetMyObject(nullptr);
}

// ---------------------------------------------------------------------------

TLmdVelaCalendarEdit::TLmdVelaCalendarEdit(QWidget* Parent) : QDateEdit(Parent) {
  setCalendarPopup(true);
  // Dates set by ReadDate and TodayClick also arrive here; the Updating guard in DateEdited keeps
  // ReadDate's own from being written back.
  connect(this, &QDateEdit::dateChanged, this, [this](QDate d) { DateEdited(d); });
  // The drop-down calendar gets a "Today" button at the end of its navigation bar.
  auto* calendar = new QCalendarWidget(this);
  setCalendarWidget(calendar);
  fTodayButton = new QToolButton(calendar);
  fTodayButton->setText(QStringLiteral("Today"));
  fTodayButton->setAutoRaise(true);
  // The bar is found by Qt's internal object name; without it, or without a layout, the button
  // sits at the calendar's top-left corner.
  if (auto* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar")); bar && bar->layout()) {
    fTodayButton->setParent(bar);
    bar->layout()->addWidget(fTodayButton);
  } else {
    fTodayButton->move(2, 2);
  }
  connect(fTodayButton, &QToolButton::clicked, this, &TLmdVelaCalendarEdit::TodayClick);
}

void TLmdVelaCalendarEdit::TodayClick() {
  setDate(QDate::currentDate());
  // The calendar's window is the popup only when it differs from the editor's own window, so only
  // then is it hidden.
  if (QWidget* popup = calendarWidget()->window(); popup && popup != window()) popup->hide();
}

TLmdVelaCalendarEdit::~TLmdVelaCalendarEdit() {
  if (fObject) UnregisterView(this);
}

void TLmdVelaCalendarEdit::SetMyObject(TVelaObject* Obj) {
  if (Obj == fObject) return;
  if (fObject) UnregisterView(this);
  fObject = Obj;
  if (fObject) RegisterView(this);
  ReadDate();
}

void TLmdVelaCalendarEdit::ReadDate() {
  if (!fObject) return;
  ++fUpdating;
  // Only the day of the stored date-time is shown.
  setDate(DateTimeToQt(fObject->FNDate(fFieldId, 0, 0)).date());
  --fUpdating;
}

void TLmdVelaCalendarEdit::DateEdited(QDate Date) {
  if (Updating() || !fObject) return;
  // The day is written as its midnight, so the time of day is dropped, and always as FK_Date
  // whatever fFieldKind holds.
  const double days = DateTimeFromQt(QDateTime(Date, QTime(0, 0)));
  fObject->DoSetField(true, FK_Date, fFieldId, &days, 0, 0);
}

void TLmdVelaCalendarEdit::Dispatch(TMessage& Message) {
  auto* obj = reinterpret_cast<TVelaObject*>(Message.WParam);
  if (Message.Msg == SOM_DataChanged && fObject && obj == fObject) ReadDate();
  if (Message.Msg == SOM_ToBeDeleted && fObject && obj && (obj == fObject || fObject->HasOwner(obj)))
    SetMyObject(nullptr);
}

}  // namespace vela
