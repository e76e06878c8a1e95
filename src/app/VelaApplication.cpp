#include "app/VelaApplication.h"

#include <QMessageBox>

#include "boxsetup/EtherOutputEditor.h"
#include "boxsetup/TYXBoxesFrm.h"
#include "browser/PropertiesFrame.h"
#include "channels/ChannelTypes.h"
#include "channels/SViews.h"
#include "devices/DeviceTypes.h"
#include "framework/sobjects.h"
#include "platform/Assertion.h"
#include "platform/ProductVersion.h"

namespace vela {

TVelaApplication::TVelaApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The settings (window places, column widths) go under these names.
  setOrganizationName(QStringLiteral("Vela"));
  setApplicationName(QStringLiteral("VelaDeviceBrowser"));
  // No display name: desktops add it to every window title that does not end
  // with it, so the main window's "Vela Device Browser 1.3.3.0" would name the
  // program twice. Titles use ApplicationTitle().
}

bool TVelaApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const EVelaAssertion& e) {
    ReportFailure(e.Text() + QStringLiteral(" (") + e.Unit() + ')');
  } catch (const std::exception& e) {
    ReportFailure(QString::fromLocal8Bit(e.what()));
  }
  return false;
}

void TVelaApplication::ReportFailure(const QString& text) {
  qWarning("%s", qPrintable(text));
  if (platformName() != QLatin1String("offscreen")) QMessageBox::critical(nullptr, ApplicationTitle(), text);
}

void InitVelaUnits() {
  RegisterFrameworkTypes();
  RegisterDeviceTypes();
  // Frame classes by name (layout strings), the editor class hook and the
  // default editor class.
  RegisterPropertyFrames();
  // The box manager's setup frame (the WAN boxes).
  RegisterWanBoxesFrame();
  // An Ethernet output wrapper's two-list editor.
  RegisterEtherOutputEditor();
  RegisterChannelTypes();
  // The channel views' registry lives until the program ends.
  InitViewCollection();
}

}  // namespace vela
