// "View" -> "Theme", end to end: the dark palette reaches every open window
// at once, the painters' colours follow, and the choice holds at the next start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "SimulatedNetwork.h"
#include "app/ThemeFeature.h"
#include "browser/ThemeColours.h"

namespace vela::testing {
namespace {

class Theme : public SimulatedNetwork {
 protected:
  void TearDown() override {
    SimulatedNetwork::TearDown();
    // The palette is the application's: the next test starts from the system's.
    QApplication::setPalette(fSystem);
    SetThemeColours(LightThemeColours());
  }
  // "View" (a click) -> "Theme" -> the entry with Letter (keys).
  void ChooseTheme(Qt::Key Letter) {
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    QMenuBar* bar = Window().MainMenu1;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(Window().MenuView()->menuAction()).center());
    auto* view = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(view, nullptr) << "the View menu did not open";
    QTest::keyClick(view, Qt::Key_T);
    auto* theme = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(theme && theme != view) << "the Theme menu did not open";
    QTest::keyClick(theme, Letter);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The windows take the new palette as the event loop delivers the change.
    QCoreApplication::processEvents();
  }
  TThemeFeature& Feature() { return *Window().Feature<TThemeFeature>(); }
  // The visible top-level windows.
  static QWidgetList Windows() {
    QWidgetList out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && !qobject_cast<QMenu*>(w)) out << w;
    return out;
  }
  const QPalette fSystem = QApplication::palette();
};

TEST_F(Theme, DarkReachesEveryOpenWindowAndHoldsAtTheNextStart) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10}, 1));
  EXPECT_EQ(Feature().Theme(), TThemeFeature::TTheme::System);
  Window().DmxMonitor1->trigger();
  Window().OpenObjectExplorer();
  ASSERT_GE(Windows().size(), 3);

  ChooseTheme(Qt::Key_D);
  const QPalette dark = DarkPalette();
  EXPECT_EQ(Feature().Theme(), TThemeFeature::TTheme::Dark);
  for (QWidget* w : Windows()) {
    SCOPED_TRACE(w->objectName().toStdString() + " " + w->windowTitle().toStdString());
    EXPECT_EQ(w->palette().color(QPalette::Window), dark.color(QPalette::Window));
    EXPECT_EQ(w->palette().color(QPalette::Text), dark.color(QPalette::Text));
  }
  EXPECT_EQ(ThemeColours().Alert, DarkThemeColours().Alert);
  // The list paints its empty space in the dark base.
  const QImage shot = View().viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(shot.width() - 2, shot.height() - 2), dark.color(QPalette::Base));

  NextRun();
  EXPECT_EQ(Feature().Theme(), TThemeFeature::TTheme::Dark);
  EXPECT_TRUE(Feature().ThemeAction(TThemeFeature::TTheme::Dark)->isChecked());
  EXPECT_EQ(Window().palette().color(QPalette::Window), dark.color(QPalette::Window));

  // Light is the style's light palette, System the desktop's again.
  ChooseTheme(Qt::Key_L);
  EXPECT_EQ(Window().palette().color(QPalette::Highlight), LightPalette().color(QPalette::Highlight));
  EXPECT_EQ(ThemeColours().Alert, LightThemeColours().Alert);
  ChooseTheme(Qt::Key_S);
  EXPECT_EQ(Window().palette().color(QPalette::Window), fSystem.color(QPalette::Window));
  NextRun();
  EXPECT_EQ(Feature().Theme(), TThemeFeature::TTheme::System);
}

}  // namespace
}  // namespace vela::testing
