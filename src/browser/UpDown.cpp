/*
 * Implements the arrow pair that steps an integer position within Min..Max. A left press picks the
 * upper or lower half, steps once at once and starts fRepeat. The timer first fires after
 * kRepeatDelayMs, and RepeatStep then shortens its interval to kRepeatIntervalMs until release or
 * disable. An operator step offers the unclamped value to OnChangingEx, clamps it, and on a real
 * change calls the edit's UpDownMoved and then OnChanged. Values set from code reach the edit only
 * through ShowUpDownPosition, and SetAssociate and the destructor keep the edit's back link paired
 * with fAssociate.
 */
#include "browser/UpDown.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>

#include "browser/VelaEdit.h"

namespace vela {

namespace {
// A held arrow repeats after this pause, then at this rate.
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 60;
}  // namespace

TUpDown::TUpDown(QWidget* Parent) : QWidget(Parent) {
  // The associated edit takes the keys; the arrows are for the mouse.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  // Each timeout repeats the held arrow's step; presses start the timer, and releases and
  // disabling stop it.
  connect(&fRepeat, &QTimer::timeout, this, &TUpDown::RepeatStep);
}

TUpDown::~TUpDown() {
  // fAssociate is a QPointer, so this is skipped when the edit was destroyed first; otherwise the
  // edit's back link is cleared.
  if (fAssociate) fAssociate->AttachUpDown(nullptr);
}

QSize TUpDown::sizeHint() const { return {17, 22}; }

// The upper bound is raised to fMin when the range is inverted, which keeps std::clamp's lo <= hi
// rule. For example, with Min 10 and Max 5 every value becomes 10.
int TUpDown::Clamped(int Value) const { return std::clamp(Value, fMin, std::max(fMin, fMax)); }

void TUpDown::SetMin(int Value) {
  fMin = Value;
  // Re-clamps the current position to the new range and refreshes the edit, e.g. position 80
  // becomes 50 after SetMax(50).
  SetPosition(fPosition);
}

void TUpDown::SetMax(int Value) {
  fMax = Value;
  SetPosition(fPosition);
}

void TUpDown::SetPosition(int Value) {
  fPosition = Clamped(Value);
  ShowInAssociate();
}

TsaEdit* TUpDown::Associate() const { return fAssociate; }

void TUpDown::SetAssociate(TsaEdit* Edit) {
  if (Edit == fAssociate) return;
  // The old edit loses its link to this control before the new one is attached.
  if (fAssociate) fAssociate->AttachUpDown(nullptr);
  fAssociate = Edit;
  if (Edit) {
    Edit->AttachUpDown(this);
    // Follows the edit's visibility relative to the shared parent; a control without a parent is
    // shown.
    setVisible(Edit->isVisibleTo(parentWidget()) || !parentWidget());
    setEnabled(Edit->isEnabled());
  }
  ShowInAssociate();
}

void TUpDown::ShowInAssociate() {
  if (fAssociate) fAssociate->ShowUpDownPosition();
}

void TUpDown::Step(int Direction) {
  if (Direction == 0 || !isEnabled()) return;
  const int proposed = fPosition + (Direction > 0 ? fIncrement : -fIncrement);
  if (OnChangingEx && !OnChangingEx(this, proposed, Direction > 0 ? updUp : updDown)) return;
  // Clamped only after the host agreed. A step at a bound, e.g. position 100 with Max 100, offers
  // 101, clamps back to 100 and returns without any notice.
  const int next = Clamped(proposed);
  if (next == fPosition) return;
  fPosition = next;
  // The edit shows the new position and writes it to its field.
  if (fAssociate) fAssociate->UpDownMoved();
  if (OnChanged) OnChanged(this);
}

void TUpDown::RepeatStep() {
  // The first timeout comes after the 400 ms start delay; every later one comes after 60 ms.
  fRepeat.setInterval(kRepeatIntervalMs);
  if (fPressed != 0) Step(fPressed);
}

void TUpDown::StopRepeat() {
  fRepeat.stop();
  fPressed = 0;
  update();
}

void TUpDown::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(e);
    return;
  }
  // The upper half steps up. With a height of 22, y below 11 gives +1.
  fPressed = e->position().y() < height() / 2.0 ? 1 : -1;
  update();
  // The timer starts before the first step, so a host that blocks inside Step does not lose the
  // repeat.
  fRepeat.start(kRepeatDelayMs);
  Step(fPressed);
  e->accept();
}

void TUpDown::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) StopRepeat();
  e->accept();
}

void TUpDown::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange && !isEnabled()) StopRepeat();
  QWidget::changeEvent(e);
}

void TUpDown::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int half = height() / 2;
  // An odd height gives the extra pixel to the lower half: 23 splits into 11 and 12.
  const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
  for (int i = 0; i < 2; ++i) {
    const int direction = i == 0 ? 1 : -1;
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = halves[i];
    // Only the arrow being held is drawn sunken.
    button.state |= fPressed == direction ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &p, this);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = halves[i].adjusted(3, 2, -3, -2);
    style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
  }
}

}  // namespace vela
