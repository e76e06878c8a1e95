// "File" -> "Network Interface...", end to end against the box simulator on
// loopback: the chooser lists the interfaces, a choice restarts the box
// manager's sockets (and its DMX pool's) at once, the boxes keep being
// listed, and the choice comes back at the next start unless --interface
// says otherwise. Only the loopback interface is ever started.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "SimulatedNetwork.h"
#include "app/NetInterfaceDialog.h"
#include "common/QtPrinters.h"
#include "platform/AppSettings.h"
#include "pool/VelaProtocol.h"

namespace vela::testing {
namespace {

// Whether the loopback interface is the only one (a private network
// namespace): only there may a test leave the choice to the system, which
// would otherwise join the groups on a real interface.
bool OnlyLoopback() {
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
    if (!iface.flags().testFlag(QNetworkInterface::IsLoopBack)) return false;
  return true;
}

QString LoopbackName() {
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
    if (iface.flags().testFlag(QNetworkInterface::IsLoopBack)) return iface.name();
  return {};
}

class NetInterface : public SimulatedNetwork {
 protected:
  ::testing::AssertionResult StartBox() {
    if (auto started = Start({E_Tyx2_10}, 1, 100); !started) return started;
    if (auto rows = WaitForRows(1); !rows) return rows;
    if (!WaitUntil([&] { return BoxOf(0) && BoxOf(0)->SetupReceived; }))
      return ::testing::AssertionFailure() << "the box did not report its ports";
    return ::testing::AssertionSuccess();
  }
  // The box keeps being heard and told: a rename goes out and its report comes back.
  ::testing::AssertionResult StillListed(const QString& Name) {
    if (RowCount() != 1) return ::testing::AssertionFailure() << RowCount() << " rows";
    BoxOf(0)->SetBoxName(Name);
    if (!WaitUntil([&] { return BoxOf(0)->Name() == Name && Cell(RowOfBox(0), "Name") == Name; }))
      return ::testing::AssertionFailure() << "the box's rename did not come back";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(NetInterface, ChoosingAnInterfaceRestartsTheSocketsAtOnceAndTheBoxKeepsBeingListed) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartBox());
  const QString lo = LoopbackName();
  EXPECT_EQ(Boxes().NetOptions().Interface, "127.0.0.1");
  const QPointer<QUdpSocket> oldStatus = Boxes().PollSock();
  const QPointer<QUdpSocket> oldAnnounce = Boxes().PollSendSock();
  ASSERT_NE(Boxes().PoolProtocol(), nullptr);
  TVelaPoolProtocol* pool = Boxes().PoolProtocol();
  const std::weak_ptr<void> poolAlive = pool->AliveToken();
  const QPointer<QUdpSocket> oldPoolSocket = pool->ReceiveDmxSock(0);
  ASSERT_FALSE(oldPoolSocket.isNull());

  // The chooser: the system's choice first, then every interface; the one
  // in use is chosen. Pick the loopback interface by name and press OK.
  QStringList offered;
  bool choseCurrent = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TNetInterfaceDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    QListWidget* list = dialog->List1;
    // A picture for the documentation when asked for.
    if (const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR"); !dir.isEmpty())
      dialog->grab().save(QDir(dir).filePath(QStringLiteral("netinterface.png")));
    for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
    choseCurrent = list->currentItem() && list->currentItem()->text().startsWith(lo + "  ");
    for (int i = 0; i < list->count(); ++i) {
      if (!list->item(i)->text().startsWith(lo + "  ")) continue;
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
    }
    QTest::mouseClick(dialog->Buttons1->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  Window().NetworkInterface1->trigger();
  ASSERT_FALSE(offered.isEmpty()) << "the chooser did not open";
  EXPECT_EQ(offered.first(), "The system's choice");
  EXPECT_TRUE(offered.contains(lo + QStringLiteral("  \u2013  127.0.0.1"))) << offered.join(" | ").toStdString();
  EXPECT_TRUE(choseCurrent) << "127.0.0.1 is an address of the loopback interface";

  // New sockets on the chosen interface, the pool's too. The pool object
  // stays: the explorer shows it and WAN boxes take their DMX from its blocks.
  EXPECT_EQ(Boxes().NetOptions().Interface, lo);
  EXPECT_FALSE(Boxes().OpenError()) << Boxes().OpenErrorText().toStdString();
  EXPECT_TRUE(oldStatus.isNull());
  EXPECT_TRUE(oldAnnounce.isNull());
  ASSERT_FALSE(poolAlive.expired());
  EXPECT_EQ(Boxes().PoolProtocol(), pool);
  EXPECT_TRUE(oldPoolSocket.isNull());
  ASSERT_NE(pool->ReceiveDmxSock(0), nullptr);
  ASSERT_TRUE(pool->NetOptions().Interface.has_value());
  EXPECT_EQ(pool->NetOptions().Interface->name(), lo);
  EXPECT_TRUE(Boxes().PoolErrorText().isEmpty()) << Boxes().PoolErrorText().toStdString();
  EXPECT_TRUE(Window().InterfaceLabel->text().startsWith(QStringLiteral("Network: %1 (127.0.0.1").arg(lo)))
      << Window().InterfaceLabel->text().toStdString();
  EXPECT_EQ(AppSettings().value("Network/Interface").toString(), lo);
  EXPECT_TRUE(StillListed(QStringLiteral("Heard after the restart")));

  // Cancel changes nothing.
  const QPointer<QUdpSocket> current = Boxes().PollSock();
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<TNetInterfaceDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  Window().NetworkInterface1->trigger();
  EXPECT_EQ(Boxes().PollSock(), current.data());
  EXPECT_FALSE(current.isNull());
}

TEST_F(NetInterface, TheChoiceComesBackAtTheNextStartAndTheCommandLineOverridesIt) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  // A start without --interface that went wrong would leave the choice to the system.
  if (!OnlyLoopback()) GTEST_SKIP() << "runs only where loopback is the only interface (unshare -n)";
  ASSERT_TRUE(StartBox());
  const QString lo = LoopbackName();
  ASSERT_TRUE(Window().UseNetworkInterface(lo));

  struct Run {
    const char* commandLine;
    QString used;
    const char* rename;  // a name the box takes in this run
  };
  for (const Run& run : {Run{"", lo, "Remembered"}, Run{"127.0.0.1", "127.0.0.1", "Overridden"}}) {
    SCOPED_TRACE(run.commandLine);
    fOptions.Net.Interface = QString::fromLatin1(run.commandLine);
    NextRun();
    EXPECT_EQ(Boxes().NetOptions().Interface, run.used);
    EXPECT_FALSE(Boxes().OpenError()) << Boxes().OpenErrorText().toStdString();
    ASSERT_TRUE(WaitForRows(1));
    EXPECT_TRUE(StillListed(QString::fromLatin1(run.rename)));
  }
  EXPECT_EQ(AppSettings().value("Network/Interface").toString(), lo) << "--interface is not remembered";
}

TEST_F(NetInterface, AnInterfaceChosenBeforeThatIsGoneIsSaidAndTheSystemChooses) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  if (!OnlyLoopback()) GTEST_SKIP() << "runs only where loopback is the only interface (unshare -n)";
  ASSERT_TRUE(StartBox());
  AppSettings().setValue("Network/Interface", "vela-gone0");
  fOptions.Net.Interface.clear();
  NextRun();
  EXPECT_EQ(Boxes().NetOptions().Interface, "") << "never another card";
  EXPECT_FALSE(Boxes().OpenError()) << Boxes().OpenErrorText().toStdString();
  EXPECT_TRUE(WaitUntil([&] {
    return Window().InterfaceLabel->text() ==
           "Network: the system's choice \u2013 vela-gone0, chosen before, is not there";
  })) << Window().InterfaceLabel->text().toStdString();
  ASSERT_TRUE(WaitForRows(1));
}

}  // namespace
}  // namespace vela::testing
