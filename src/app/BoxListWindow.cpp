// The main window's box list: the window's size and place and the list's
// column widths, remembered from one run to the next in the application's
// settings.
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <algorithm>

#include "app/TyxBoxesMain.h"
#include "browser/Browser.h"

namespace vela {

namespace {
const QString kGeometryKey = QStringLiteral("MainWindow/Geometry");
// The browser's settings group for the box list.
const QString kBoxListKey = QStringLiteral("BoxList");
// Wide enough for a whole two-port row on a 1280 x 800 screen.
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 600;
}  // namespace

void TBasicVelaAppForm1::RestoreWindowLayout() {
  if (restoreGeometry(QSettings().value(kGeometryKey).toByteArray())) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, kDefaultWidth, 800);
  QRect r(0, 0, std::min(kDefaultWidth, available.width()), std::min(kDefaultHeight, available.height()));
  r.moveCenter(available.center());
  setGeometry(r);
}

void TBasicVelaAppForm1::SaveWindowLayout() {
  QSettings().setValue(kGeometryKey, saveGeometry());
  VelaBrowser1->SaveWidths();
}

void TBasicVelaAppForm1::SetUpBoxList() { VelaBrowser1->SetSettingsKey(kBoxListKey); }

}  // namespace vela
