/*
 * Gives googletest readable printers for IP settings and unicast targets, plus helpers that work
 * dialogs through real input events. TMessageBoxAnswerer polls for visible message boxes on a 5 ms
 * timer and clicks OK on them. DriveModal queues a zero-delay callback before calling `open`, so
 * the callback runs inside the dialog's modal event loop. All answerers share a static count of
 * ordinary instances, and a stray answerer stays idle while that count is above zero.
 */
#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace vela {

void PrintTo(const TIpSettings& s, std::ostream* os) {
  *os << "{" << Ipv4Text(s.DefaultIp).toStdString() << ", " << Ipv4Text(s.Mask).toStdString() << ", DHCP "
      << int(s.Dhcp) << "}";
}

void PrintTo(const TUnicastTarget& t, std::ostream* os) {
  *os << "{" << (t.Unicast ? "unicast" : "multicast") << ", " << Ipv4Text(t.Address).toStdString() << "}";
}

}  // namespace vela

namespace vela::test {

int TMessageBoxAnswerer::sOrdinary = 0;

TMessageBoxAnswerer::TMessageBoxAnswerer(bool stray) : fStray(stray) {
  // Only ordinary answerers are counted, so a stray one can tell whether another answerer is
  // handling boxes.
  if (!fStray) ++sOrdinary;
  connect(&fTimer, &QTimer::timeout, this, &TMessageBoxAnswerer::Poll);
  fTimer.start(5);
}

TMessageBoxAnswerer::~TMessageBoxAnswerer() {
  if (!fStray) --sOrdinary;
}

void TMessageBoxAnswerer::Poll() {
  // A stray answerer stands aside while an ordinary one lives, so an expected box is never
  // reported as a failure.
  if (fStray && sOrdinary > 0) return;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (box == nullptr || !box->isVisible()) continue;
    ++fCount;
    fText = box->text();
    fTitle = box->windowTitle();
    fIcon = box->icon();
    if (fStray) ADD_FAILURE() << "unexpected message box: " << fText.toStdString();
    // A box without an OK button is rejected instead, so it still closes and the test does not
    // hang.
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
      QTest::mouseClick(ok, Qt::LeftButton);
    } else {
      box->reject();
    }
  }
}

void TypeInto(QLineEdit* edit, const QString& text) {
  QTest::mouseClick(edit, Qt::LeftButton);
  // Select-all then Delete empties the field before typing, so old text never mixes with `text`.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClick(edit, Qt::Key_Home);
  QTest::keyClicks(edit, text);
}

void ChooseByKeys(QComboBox* combo, int index) {
  // Home jumps to entry 0, then `index` Down presses step to the target; index 0 sends no Down.
  QTest::keyClick(combo, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
}

void DriveModal(const std::function<void()>& open, const std::function<void(QWidget* modal)>& drive) {
  bool driven = false;
  QObject guard;  // cancels the drive should `open` return without a modal loop
  TMessageBoxAnswerer stray(true);
  // Zero delay fires once an event loop runs, which is the modal loop `open` starts. If `open`
  // returns without one, `guard` dies and the callback is dropped, so `driven` stays false and the
  // expectation fails.
  QTimer::singleShot(0, &guard, [&] {
    // `drive` may free the dialog (with the window that owns it).
    QPointer<QWidget> modal = QApplication::activeModalWidget();
    driven = true;
    if (modal == nullptr) {
      ADD_FAILURE() << "no modal dialog open";
      return;
    }
    drive(modal);
    // Rejecting a dialog `drive` left open ends the modal loop, so `open` can return.
    if (modal && modal->isVisible()) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    }
  });
  open();
  EXPECT_TRUE(driven);
}

}  // namespace vela::test
