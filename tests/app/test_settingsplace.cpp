// Where the program keeps its settings: one place for everything, the file of
// --settings when given; and, in the tests, a folder of each process's own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include "AppTestSupport.h"
#include "app/TyxBoxesMain.h"
#include "app/VelaImages.h"
#include "browser/Browser.h"
#include "common/QtPrinters.h"
#include "platform/AppSettings.h"

namespace vela::testing {
namespace {

TEST(SettingsPlace, EachTestProcessKeepsItsSettingsInAFolderOfItsOwn) {
  // Not the test location all test processes share (~/.qttest): parallel
  // tests of one program would race for it.
  const QString file = QSettings().fileName();
  EXPECT_TRUE(file.startsWith(QDir::tempPath())) << file.toStdString();
  EXPECT_FALSE(file.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)))
      << file.toStdString();
}

TEST(SettingsPlace, TheWindowsPlaceAndTheListsSortGoToTheSettingsFile) {
  TImagedata images;
  QSettings().clear();
  TRowSort byIp;
  byIp.Active = true;
  byIp.Head = QStringLiteral("IP");
  byIp.FK = FK_Special;
  byIp.ID = 2;
  const QRect place(60, 70, 700, 380);
  TMainWindowOptions options = LoopbackOptions();
  {
    TBasicVelaAppForm1 window(options);
    window.show();
    window.setGeometry(place);
    window.VelaBrowser1->SetRowSort(byIp);
  }
  EXPECT_EQ(AppSettingsFile(), options.SettingsFile);
  QSettings file(options.SettingsFile, QSettings::IniFormat);
  EXPECT_TRUE(file.contains(QStringLiteral("MainWindow/Geometry")));
  EXPECT_TRUE(file.contains(QStringLiteral("Browser/BoxList/Sort")));
  EXPECT_TRUE(QSettings().allKeys().isEmpty()) << "nothing in the application's settings";

  struct Run {
    const char* what;
    bool sameFile;
  };
  for (const Run run : {Run{"the same settings file", true}, Run{"another settings file", false}}) {
    TMainWindowOptions next = LoopbackOptions();
    if (run.sameFile) next.SettingsFile = options.SettingsFile;
    TBasicVelaAppForm1 window(next);
    window.show();
    EXPECT_EQ(window.geometry().size() == place.size(), run.sameFile) << run.what;
    EXPECT_EQ(window.VelaBrowser1->RowSort() == byIp, run.sameFile) << run.what;
  }
  QFile::remove(options.SettingsFile);
}

}  // namespace
}  // namespace vela::testing
