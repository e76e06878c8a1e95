// The WAN boxes window of the running program: opened from "Tools" and from
// the box manager's menu, a box added there is polled at its (loopback)
// address and listed, and the file brings it back at the next start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QUdpSocket>

#include "AppTestSupport.h"
#include "app/NoNameForm.h"
#include "app/ToolWindows.h"
#include "app/TyxBoxesMain.h"
#include "app/VelaImages.h"
#include "boxsetup/TYXBoxesFrm.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "common/QtPrinters.h"
#include "common/WidgetInput.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxCommands.h"

namespace vela {
namespace {

TTyxBoxesFrame* OpenFromToolsMenu(TBasicVelaAppForm1& Form) {
  if (!test::ChooseFromMenuBar(Form.MainMenu1, Form.MenuTools(), Form.WanBoxes1)) return nullptr;
  auto* window = qobject_cast<TNoNameWindow*>(Form.ToolWindows()->Find(QStringLiteral("WanBoxes")));
  return window ? dynamic_cast<TTyxBoxesFrame*>(window->ContainedEdit()) : nullptr;
}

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
  ASSERT_TRUE(box.bind(QHostAddress(QStringLiteral("127.0.0.5")), options.Net.StatusPort,
                       QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
      << box.errorString().toStdString();
  AddByKeys(frame, QStringLiteral("127.0.0.5"));
  ASSERT_EQ(frame->RowCount(), 2);
  ASSERT_EQ(form.BoxManager()->BoxCount(), 1);

  std::vector<QByteArray> polls;
  QElapsedTimer clock;
  clock.start();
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
  QContextMenuEvent event(QContextMenuEvent::Mouse, below, viewport->mapToGlobal(below));
  QApplication::sendEvent(viewport, &event);
  QMenu* menu = form.VelaBrowser1->PopupMenu2();
  ASSERT_TRUE(menu->isVisible());
  QAction* entry = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == "Advanced Setup...") entry = a;
  ASSERT_NE(entry, nullptr);
  menu->setActiveAction(entry);
  QTest::keyClick(menu, Qt::Key_Return);
  auto* window = qobject_cast<TNoNameWindow*>(form.ToolWindows()->Find(QStringLiteral("WanBoxes")));
  ASSERT_NE(window, nullptr);
  EXPECT_NE(dynamic_cast<TTyxBoxesFrame*>(window->ContainedEdit()), nullptr);
  EXPECT_TRUE(window->isVisible());
}

TEST(WanBoxes, TheFileBringsTheBoxesAndTheWindowBackAtTheNextStart) {
  const TMainWindowOptions options = vela::testing::LoopbackOptions();
  QFile::remove(options.PredefinedFile);
  {
    TBasicVelaAppForm1 first(options);
    first.show();
    TTyxBoxesFrame* frame = OpenFromToolsMenu(first);
    ASSERT_NE(frame, nullptr);
    AddByKeys(frame, QStringLiteral("127.0.0.5"));
    AddByKeys(frame, QStringLiteral("127.0.0.6"));
    EXPECT_EQ(frame->RowCount(), 3);
    first.close();
  }
  TBasicVelaAppForm1 second(options);
  TTyxBoxes* boxes = second.BoxManager();
  ASSERT_EQ(boxes->BoxCount(), 2);
  EXPECT_EQ(boxes->BoxAt(0)->IpStr(), "127.0.0.5");
  EXPECT_EQ(boxes->BoxAt(1)->IpStr(), "127.0.0.6");
  EXPECT_TRUE(boxes->BoxAt(0)->WanBox());
  auto* window = qobject_cast<TNoNameWindow*>(second.ToolWindows()->Find(QStringLiteral("WanBoxes")));
  ASSERT_NE(window, nullptr);  // open at exit: open again
  auto* frame = dynamic_cast<TTyxBoxesFrame*>(window->ContainedEdit());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->RowCount(), 3);
  EXPECT_EQ(frame->RowText(2, 1), "127.0.0.6");
  QFile::remove(options.PredefinedFile);
}

}  // namespace
}  // namespace vela
