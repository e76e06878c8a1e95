// The WAN boxes window of the running program: opened from "Tools" and from
// the box manager's menu, a box added there is polled at its (loopback)
// address and listed, and the file brings it back at the next start. An
// installed program (its folder read-only) keeps the file in the user's
// folder, and a change the file refuses is said, never shown as stored.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>

#include "AppTestSupport.h"
#include "app/BoxesFilePlace.h"
#include "app/LogDock.h"
#include "app/NoNameForm.h"
#include "app/ToolWindows.h"
#include "app/TyxBoxesMain.h"
#include "app/VelaImages.h"
#include "boxsetup/TYXBoxesFrm.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "common/QtPrinters.h"
#include "common/ReadOnlyPath.h"
#include "common/WidgetInput.h"
#include "platform/IniFile.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxCommands.h"

namespace vela {
namespace {

// Chooses Tools > WAN Boxes through the menu bar, then looks up the tool window registered as
// "WanBoxes" and returns its contained edit as a TTyxBoxesFrame; the result is nullptr if the menu
// pick fails, no such window exists, or it holds some other edit.
TTyxBoxesFrame* OpenFromToolsMenu(TBasicVelaAppForm1& Form) {
  if (!test::ChooseFromMenuBar(Form.MainMenu1, Form.MenuTools(), Form.WanBoxes1)) return nullptr;
  auto* window = qobject_cast<TNoNameWindow*>(Form.ToolWindows()->Find(QStringLiteral("WanBoxes")));
  return window ? dynamic_cast<TTyxBoxesFrame*>(window->ContainedEdit()) : nullptr;
}

// Focuses Edit1 and selects its whole text so the typed address replaces whatever is there, then
// clicks Button3; each call below adds one row to the frame.
void AddByKeys(TTyxBoxesFrame* Frame, const QString& Ip) {
  Frame->Edit1->setFocus();
  Frame->Edit1->selectAll();
  QTest::keyClicks(Frame->Edit1, Ip);
  QTest::mouseClick(Frame->Button3, Qt::LeftButton);
}

TEST(WanBoxes, AnAddedBoxIsPolledEverySecondAndListed) {
  const TMainWindowOptions options = vela::testing::LoopbackOptions();
  TImagedata images;  // the views hear the tree's news through it
  TBasicVelaAppForm1 form(options);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_TRUE(form.MenuTools()->menuAction()->isVisible());
  EXPECT_EQ(form.WanBoxes1->text(), "&WAN Boxes...");
  TTyxBoxesFrame* frame = OpenFromToolsMenu(form);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Myobject(), form.BoxManager());
  EXPECT_EQ(frame->window()->windowTitle(), "WAN Boxes");

  // The box: a socket at its loopback address on the status port.
  QUdpSocket box;
  // The socket is bound at the box's address before the box is added, so the first poll has a
  // receiver; ShareAddress and ReuseAddressHint let it share the status port with other sockets
  // bound to it.
  ASSERT_TRUE(box.bind(QHostAddress(QStringLiteral("127.0.0.5")), options.Net.StatusPort,
                       QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
      << box.errorString().toStdString();
  AddByKeys(frame, QStringLiteral("127.0.0.5"));
  // The frame has one more row than the manager has boxes: one box gives 2 rows, and two boxes
  // give 3 rows in the tests below.
  ASSERT_EQ(frame->RowCount(), 2);
  ASSERT_EQ(form.BoxManager()->BoxCount(), 1);

  std::vector<QByteArray> polls;
  QElapsedTimer clock;
  clock.start();
  // The polls are gathered for 2.6 s, draining the socket every 50 ms; at one poll a second that
  // window holds 2 or 3 of them, and the bounds of 2 to 4 allow for timer jitter.
  while (clock.elapsed() < 2600) {
    QTest::qWait(50);
    while (box.hasPendingDatagrams()) {
      QByteArray datagram(static_cast<int>(box.pendingDatagramSize()), 0);
      box.readDatagram(datagram.data(), datagram.size());
      polls.push_back(datagram);
    }
  }
  // The main list shows it.
  TBrowserModel* model = form.VelaBrowser1->Model();
  const QModelIndex root = form.VelaBrowser1->TreeView()->rootIndex();
  ASSERT_EQ(model->rowCount(root), 1);
  EXPECT_EQ(model->ObjectOf(model->index(0, 0, root)), form.BoxManager()->BoxAt(0));
  ASSERT_GE(polls.size(), 2u);
  EXPECT_LE(polls.size(), 4u);  // once a second
  // Every datagram must be exactly the 4-byte poll BuildPoll() builds, byte for byte.
  for (const QByteArray& poll : polls) EXPECT_EQ(poll, BuildPoll());
  EXPECT_EQ(BuildPoll().size(), 4);
}

TEST(WanBoxes, TheManagersMenuOpensTheSameWindow) {
  TBasicVelaAppForm1 form(vela::testing::LoopbackOptions());
  form.resize(900, 300);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QWidget* viewport = form.VelaBrowser1->TreeView()->viewport();
  const QPoint below(20, viewport->height() - 5);  // below the rows: the manager's menu
  // The context menu event is sent straight to the viewport, not made by a right-click, so the
  // manager's PopupMenu2 is already visible when sendEvent returns and no wait is needed.
  QContextMenuEvent event(QContextMenuEvent::Mouse, below, viewport->mapToGlobal(below));
  QApplication::sendEvent(viewport, &event);
  QMenu* menu = form.VelaBrowser1->PopupMenu2();
  ASSERT_TRUE(menu->isVisible());
  QAction* entry = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == "Advanced Setup...") entry = a;
  ASSERT_NE(entry, nullptr);
  // The entry is made active and triggered with Return, the keyboard path through the menu.
  menu->setActiveAction(entry);
  QTest::keyClick(menu, Qt::Key_Return);
  // The lookup uses the same "WanBoxes" name as the Tools path, so both routes must reach the one
  // tool window.
  auto* window = qobject_cast<TNoNameWindow*>(form.ToolWindows()->Find(QStringLiteral("WanBoxes")));
  ASSERT_NE(window, nullptr);
  EXPECT_NE(dynamic_cast<TTyxBoxesFrame*>(window->ContainedEdit()), nullptr);
  EXPECT_TRUE(window->isVisible());
}

TEST(WanBoxes, TheFileBringsTheBoxesAndTheWindowBackAtTheNextStart) {
  const TMainWindowOptions options = vela::testing::LoopbackOptions();
  // Removing the file first makes the first form start with no WAN boxes; it is removed again at
  // the end so other tests do not load these boxes.
  QFile::remove(options.PredefinedFile);
  {
    TBasicVelaAppForm1 first(options);
    first.show();
    TTyxBoxesFrame* frame = OpenFromToolsMenu(first);
    ASSERT_NE(frame, nullptr);
    AddByKeys(frame, QStringLiteral("127.0.0.5"));
    AddByKeys(frame, QStringLiteral("127.0.0.6"));
    EXPECT_EQ(frame->RowCount(), 3);
    // The form closes while the WAN Boxes window is still open; the second start must reopen it
    // and reload both boxes.
    first.close();
  }
  TBasicVelaAppForm1 second(options);
  TTyxBoxes* boxes = second.BoxManager();
  // The boxes come back in the order they were added, each flagged as a WAN box.
  ASSERT_EQ(boxes->BoxCount(), 2);
  EXPECT_EQ(boxes->BoxAt(0)->IpStr(), "127.0.0.5");
  EXPECT_EQ(boxes->BoxAt(1)->IpStr(), "127.0.0.6");
  EXPECT_TRUE(boxes->BoxAt(0)->WanBox());
  auto* window = qobject_cast<TNoNameWindow*>(second.ToolWindows()->Find(QStringLiteral("WanBoxes")));
  ASSERT_NE(window, nullptr);  // open at exit: open again
  auto* frame = dynamic_cast<TTyxBoxesFrame*>(window->ContainedEdit());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->RowCount(), 3);
  // Row index is box index plus one, so row 2 holds the second box, 127.0.0.6.
  EXPECT_EQ(frame->RowText(2, 1), "127.0.0.6");
  QFile::remove(options.PredefinedFile);
}

// The program as installed: its folder (with the list an administrator
// shipped beside it) cannot be written, the user's folder starts empty.
class InstalledWanBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fTemp.isValid());
    ASSERT_TRUE(QDir(fTemp.path()).mkpath(QStringLiteral("bin")));
    TIniFile shipped(ProgramFile());
    shipped.WriteString(QStringLiteral("WanBoxes"), QStringLiteral("127.0.0.7"), QString());
    shipped.WriteInteger(QStringLiteral("127.0.0.7"), QStringLiteral("Max1"), 100);
    ASSERT_TRUE(shipped.Save());
    fReadOnlyProgram = std::make_unique<vela::testing::TReadOnlyPath>(fTemp.filePath(QStringLiteral("bin")));
    ASSERT_TRUE(fReadOnlyProgram->Made()) << "the program folder cannot be made read-only here";
    fOptions = vela::testing::LoopbackOptions();
    // No --boxes-file: the start's choice, made as main() makes it.
    fOptions.PredefinedFile = DefaultBoxesFile(fTemp.filePath(QStringLiteral("bin")),
                                               fTemp.filePath(QStringLiteral("user/Vela/VelaDeviceBrowser")));
  }
  QString ProgramFile() const { return fTemp.filePath(QStringLiteral("bin/VelaBoxes.def")); }
  QString UserFile() const { return fTemp.filePath(QStringLiteral("user/Vela/VelaDeviceBrowser/VelaBoxes.def")); }
  // Returns the keys of the WanBoxes section in file order; a failed load is recorded as a failure
  // but still yields whatever keys the ini holds.
  static QStringList FileBoxes(const QString& File) {
    TIniFile ini(File);
    EXPECT_TRUE(ini.Load());
    return ini.Keys(QStringLiteral("WanBoxes"));
  }

  // Members are destroyed in reverse order, so fReadOnlyProgram goes first and the folder is
  // writable again before the temporary directory is removed.
  QTemporaryDir fTemp;
  std::unique_ptr<vela::testing::TReadOnlyPath> fReadOnlyProgram;
  TMainWindowOptions fOptions;
};

TEST_F(InstalledWanBoxes, AnAddedBoxGoesToTheUsersFileSeededFromTheShippedOneAndComesBack) {
  // The shipped bytes are kept so the end of the test can show the program's file was only read.
  const QByteArray shipped = [&] {
    QFile f(ProgramFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  {
    TBasicVelaAppForm1 first(fOptions);
    first.show();
    ASSERT_EQ(first.BoxManager()->BoxCount(), 1) << "the shipped list is the user's start";
    TTyxBoxesFrame* frame = OpenFromToolsMenu(first);
    ASSERT_NE(frame, nullptr);
    // The program folder is read-only, so the frame stores to the user's file.
    EXPECT_EQ(QDir::fromNativeSeparators(frame->FileName()), UserFile());
    AddByKeys(frame, QStringLiteral("127.0.0.5"));
    ASSERT_EQ(frame->RowCount(), 3);
    EXPECT_TRUE(frame->RowStored(2));
  }
  // The user's file starts as the shipped list, with the added box appended after 127.0.0.7.
  EXPECT_EQ(FileBoxes(UserFile()), (QStringList{"127.0.0.7", "127.0.0.5"}));
  QFile program(ProgramFile());
  ASSERT_TRUE(program.open(QIODevice::ReadOnly));
  EXPECT_EQ(program.readAll(), shipped) << "the shipped list is only read";

  // The second start finds the user's file, which now has both boxes.
  TBasicVelaAppForm1 second(fOptions);
  TTyxBoxes* boxes = second.BoxManager();
  ASSERT_EQ(boxes->BoxCount(), 2);
  EXPECT_EQ(boxes->BoxAt(1)->IpStr(), "127.0.0.5");
  EXPECT_TRUE(boxes->BoxAt(1)->WanBox());
}

TEST_F(InstalledWanBoxes, AChangeTheFileRefusesIsSaidInTheWindowAndTheLogAndNotShownAsStored) {
  TBasicVelaAppForm1 form(fOptions);
  form.show();
  TTyxBoxesFrame* frame = OpenFromToolsMenu(form);
  ASSERT_NE(frame, nullptr);
  AddByKeys(frame, QStringLiteral("127.0.0.5"));  // the user's file now exists
  ASSERT_TRUE(QFile::exists(UserFile()));
  // The user's file now exists; making it read-only makes the next store fail.
  auto readOnlyFile = std::make_unique<vela::testing::TReadOnlyPath>(UserFile());
  ASSERT_TRUE(readOnlyFile->Made());

  // The message box is answered with its OK button; what it said is kept.
  QString said;
  // Every 20 ms the handler looks for the modal message box named "StoreFailed", keeps its text
  // and presses OK; AddByKeys stays inside that box's event loop until the answer, and other modal
  // widgets are left alone.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box->objectName() != "StoreFailed") return;
    said = box->text();
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  answer.start(20);
  AddByKeys(frame, QStringLiteral("127.0.0.6"));
  answer.stop();

  const QString file = QDir::toNativeSeparators(UserFile());
  EXPECT_TRUE(said.contains(file)) << said.toStdString();
  EXPECT_TRUE(said.contains("not writable")) << said.toStdString();
  // The refused box is still added to the grid, but as not stored.
  ASSERT_EQ(frame->RowCount(), 4);
  EXPECT_EQ(frame->RowText(3, 1), "127.0.0.6");
  EXPECT_FALSE(frame->RowStored(3));
  // StringGrid1's item row 2 follows frame row 3 here: it is italic and its tooltip names the file
  // while row 3 is unstored, and it loses the italic once row 3 is stored.
  EXPECT_TRUE(frame->StringGrid1->item(2, 1)->font().italic());
  EXPECT_TRUE(frame->StringGrid1->item(2, 1)->toolTip().contains(file));
  EXPECT_TRUE(frame->RowStored(2));
  // The expected log line is the path in native form followed by the fourth line (section 3) of
  // the message box's text; the log line may carry a prefix, so only its ending is compared.
  const QString line = "WAN boxes not stored in " + file + ": " + said.section('\n', 3, 3);
  const QStringList log = form.LogDock1->Lines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString& l) { return l.endsWith(line); }))
      << log.join('\n').toStdString();
  // The refused store leaves the file as it was, without 127.0.0.6.
  EXPECT_EQ(FileBoxes(UserFile()), (QStringList{"127.0.0.7", "127.0.0.5"}));

  // Writable again, the next change stores every row.
  readOnlyFile.reset();
  frame->SelectRow(3);
  QTest::mouseClick(frame->Button2, Qt::LeftButton);
  EXPECT_TRUE(frame->RowStored(3));
  EXPECT_FALSE(frame->StringGrid1->item(2, 1)->font().italic());
  EXPECT_EQ(FileBoxes(UserFile()), (QStringList{"127.0.0.7", "127.0.0.5", "127.0.0.6"}));
}

}  // namespace
}  // namespace vela
