// The "Log" dock: opened from "View" by mouse, it shows the box manager's
// events with time stamps (also those from before it was opened), and
// "Save…" writes them to a file.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include "SimulatedNetwork.h"
#include "app/LogDock.h"
#include "common/WidgetInput.h"
#include "tyx/TyxBoxEvents.h"

namespace vela::testing {
namespace {

// Adds a line search over the main window's log dock to the simulated-network fixture.
class LogDockTest : public SimulatedNetwork {
 protected:
  // A substring match over every line the dock holds. It is polled inside WaitUntil while events
  // arrive.
  bool HasLine(const QString& Part) {
    for (const QString& line : Window().LogDock1->Lines())
      if (line.contains(Part)) return true;
    return false;
  }
};

// Needs no network: a bare dock is fed events directly.
TEST(LogDockLimitTest, AFloodOfLongLinesKeepsTheTextWithinItsLimitInWholeLines) {
  TLogDock dock;
  TTyxBoxEvent event;
  event.Kind = TTyxEventKind::Malformed;
  event.Time = QDateTime::currentDateTime();
  event.Count = 1;
  for (int i = 0; i < 400; ++i) {
    // The "<i>" marker numbers each line, so the test can tell which lines survived the trimming.
    event.Detail = QStringLiteral("<%1>").arg(i) + QString(3000, QLatin1Char('x'));
    dock.AddEvent(event);
  }
  EXPECT_LE(dock.Text()->document()->characterCount(), TLogDock::kMaxCharacters);
  const QStringList lines = dock.Lines();
  // 3100 approximates one line: 3000 filler characters plus the marker, time stamp and kind text.
  // The dock must keep about as many lines as the limit allows, dropping no more than needed.
  EXPECT_GT(lines.size(), TLogDock::kMaxCharacters / 3100 - 2) << "no more lines go than needed";
  EXPECT_TRUE(lines.last().contains(QStringLiteral("<399>")));
  // The kept lines must be the newest, in one unbroken run. For example, if 40 remain, the first
  // must be "<360>".
  EXPECT_TRUE(lines.first().contains(QStringLiteral("<%1>").arg(400 - lines.size())));
  // Date, time with milliseconds, then a space. A line cut at its front would lack this stamp.
  static const QRegularExpression kStamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));
  for (const QString& line : lines) EXPECT_TRUE(kStamp.match(line).hasMatch()) << "whole lines only";

  // A single line beyond the limit still shows.
  event.Detail = QString(TLogDock::kMaxCharacters + 10, QLatin1Char('y'));
  dock.AddEvent(event);
  ASSERT_EQ(dock.Lines().size(), 1);
  EXPECT_TRUE(dock.Lines().first().contains(QString(100, QLatin1Char('y'))));
}

TEST_F(LogDockTest, ViewLogShowsTheEventsWithTimeStampsAndSaveWritesThem) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(Start({E_Tyx2_10, E_Tyx8_10}, 2));
  ASSERT_TRUE(WaitForRows(2));
  TLogDock* dock = Window().LogDock1;
  ASSERT_NE(dock, nullptr);
  EXPECT_FALSE(dock->isVisible());

  // View -> Log, by mouse.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
  QMenu* view = Window().MenuView();
  QAction* log = nullptr;
  // Matches the text with its "&" mnemonic. If several actions match, the last one wins.
  for (QAction* a : view->actions())
    if (a->text() == QStringLiteral("&Log")) log = a;
  ASSERT_NE(log, nullptr);
  ASSERT_TRUE(test::ChooseFromMenuBar(Window().MainMenu1, view, log));
  ASSERT_TRUE(dock->isVisible());

  // The boxes were found before the dock was opened.
  const QString mac0 = MacText(Sim().Box(0).Mac());
  // The boxes were found while the dock was hidden, so their lines prove it keeps earlier events.
  ASSERT_TRUE(
      WaitUntil([&] { return HasLine(QStringLiteral("found TYX2-10")) && HasLine(QStringLiteral("found TYX8")); }));
  static const QRegularExpression kStamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));
  for (const QString& line : dock->Lines()) EXPECT_TRUE(kStamp.match(line).hasMatch()) << line.toStdString();

  // A change made in the list: the command, then the box's confirmation.
  TTyxBox* box = BoxOf(0);
  ASSERT_NE(box, nullptr);
  // Picks a value that differs from the current one: 8 if the timeout is 9, otherwise 9.
  const int timeout = box->PortTimeout(1) == 9 ? 8 : 9;
  box->SetPortTimeout(1, timeout);
  const QString change = QStringLiteral("port2.timeout %1 -> %2").arg(box->PortTimeout(1)).arg(timeout);
  EXPECT_TRUE(WaitUntil([&] { return HasLine(QStringLiteral("command 2 to ")) && HasLine(change); }));
  EXPECT_TRUE(WaitUntil([&] { return HasLine(QStringLiteral("changed TYX2-10")); }));
  EXPECT_TRUE(HasLine(mac0));

  // Save… writes what the dock shows.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("log.txt"));
  // Replaces the file dialog so the save goes to the temporary file.
  dock->AskFileName = [&](QWidget*) { return file; };
  // Captured before the click. Events may still arrive, so the file may hold more lines; it is
  // checked with a lower bound and a prefix match.
  const QStringList shown = dock->Lines();
  QTest::mouseClick(dock->SaveButton(), Qt::LeftButton);
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // Splitting skips empty parts, so a trailing newline adds no line.
  const QStringList written = QString::fromUtf8(saved.readAll()).split('\n', Qt::SkipEmptyParts);
  EXPECT_GE(written.size(), shown.size());
  EXPECT_EQ(written.mid(0, shown.size()), shown);

  if (!qEnvironmentVariableIsEmpty("VELA_LOG_DOCK_PICTURE"))
    Window().grab().save(qEnvironmentVariable("VELA_LOG_DOCK_PICTURE"));

  // Clear empties it; View -> Log hides it again.
  QTest::mouseClick(dock->ClearButton(), Qt::LeftButton);
  // New events may arrive right after Clear, so fewer lines is accepted as well as an empty dock.
  EXPECT_TRUE(dock->Text()->toPlainText().isEmpty() || dock->Lines().size() < shown.size());
  // The same action that opened the dock closes it.
  log->trigger();
  EXPECT_FALSE(dock->isVisible());
}

}  // namespace
}  // namespace vela::testing
