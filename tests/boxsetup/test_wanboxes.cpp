// The predefined boxes frame: adding, updating and deleting WAN boxes by
// keys and mouse, the address checks, the tied range spins and the file
// written after every change. No network is started here.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "DialogTestSupport.h"
#include "boxsetup/TYXBoxesFrm.h"
#include "common/AccessibleNames.h"
#include "devices/DeviceTypes.h"
#include "framework/FrameworkHooks.h"
#include "framework/ViewList.h"
#include "framework/sobjects.h"
#include "platform/IniFile.h"
#include "tyx/TyxBoxes.h"

namespace vela {
namespace {

// Each test gets a fresh manager from TTyxBoxes::Create and the frame its AdvancedSetup returns,
// shown and set to write its predefined-boxes file in a temporary directory.
class WanBoxesFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static initializer runs the three registrations once per process, however many tests set
    // up.
    static const bool registered = [] {
      RegisterFrameworkTypes();
      RegisterDeviceTypes();
      RegisterWanBoxesFrame();
      return true;
    }();
    (void)registered;
    SetTheViewList(&views);
    // Framework notices are forwarded to the view list, so the frame hears of boxes freed
    // elsewhere, which the delete test relies on.
    FrameworkHooks().Notify = [this](uint32_t msg, TVelaObject* obj, intptr_t second, int32_t) {
      views.Broadcast(msg, obj, second);
    };
    ASSERT_TRUE(dir.isValid());
    file = dir.filePath(QStringLiteral("VelaBoxes.def"));
    boxes.reset(TTyxBoxes::Create(false));
    // qobject_cast gives null if AdvancedSetup returns any other widget type, and the next
    // assertion stops the test then.
    frame.reset(qobject_cast<TTyxBoxesFrame*>(boxes->AdvancedSetup(nullptr)));
    ASSERT_NE(frame, nullptr);
    frame->PredefinedFile = file;
    frame->show();
  }
  void TearDown() override {
    // The frame goes before the manager it shows; the hook and the view list are cleared last, so
    // later tests never reach this fixture's list.
    frame.reset();
    boxes.reset();
    FrameworkHooks().Notify = nullptr;
    SetTheViewList(nullptr);
  }

  // Types an address and clicks a button, as the operator does.
  void Enter(const QString& Ip, QPushButton* Button) {
    test::TypeInto(frame->Edit1, Ip);
    QTest::mouseClick(Button, Qt::LeftButton);
  }
  void TypeSpin(QSpinBox* Spin, int Value) {
    // Selecting all first makes the typed digits replace the value, and Return ends the edit.
    Spin->setFocus();
    Spin->selectAll();
    QTest::keyClicks(Spin, QString::number(Value));
    QTest::keyClick(Spin, Qt::Key_Return);
  }
  QStringList Column(int c) const {
    // Row 0 is the header, so data rows start at 1.
    QStringList texts;
    for (int r = 1; r < frame->RowCount(); ++r) texts << frame->RowText(r, c);
    return texts;
  }
  QStringList FileKeys() const {
    // Returns the keys of the WanBoxes section in file order; a failed load also fails the calling
    // test.
    TIniFile ini(file);
    EXPECT_TRUE(ini.Load());
    return ini.Keys(QStringLiteral("WanBoxes"));
  }

  TViewList views;
  QTemporaryDir dir;
  QString file;
  TSOwned<TTyxBoxes> boxes;
  std::unique_ptr<TTyxBoxesFrame> frame;
};

TEST_F(WanBoxesFrame, AManagerWithoutWanBoxesShowsTheHeaderOnly) {
  EXPECT_EQ(frame->Myobject(), boxes.get());
  EXPECT_EQ(frame->RowCount(), 1);
  EXPECT_EQ((QStringList{frame->RowText(0, 0), frame->RowText(0, 1), frame->RowText(0, 2), frame->RowText(0, 3)}),
            (QStringList{"", "IP", "Range 1", "Range 2"}));
  EXPECT_EQ(frame->StringGrid1->columnWidth(0), 60);
  EXPECT_EQ(frame->StringGrid1->columnWidth(1), 100);
  EXPECT_EQ(frame->StringGrid1->columnWidth(2), 60);
  EXPECT_EQ(frame->Label1->text(), "Predefined Boxes");
  EXPECT_EQ((QStringList{frame->Button1->text(), frame->Button2->text(), frame->Button3->text()}),
            (QStringList{"Delete", "Update", "Add"}));
}

TEST_F(WanBoxesFrame, EveryControlHasAnAccessibleName) {
  EXPECT_EQ(test::ControlsWithoutAccessibleName(frame.get()), QStringList());
}

TEST_F(WanBoxesFrame, AddWritesTheFileInItsIniFormAndADuplicateIsRefused) {
  test::TMessageBoxAnswerer answerer;
  Enter(QStringLiteral("127.0.0.5"), frame->Button3);
  EXPECT_EQ(answerer.Count(), 0);
  ASSERT_EQ(frame->RowCount(), 2);
  // A new box shows its type text, the address and both channel ranges at the full 1-512 default.
  EXPECT_EQ((QStringList{frame->RowText(1, 0), frame->RowText(1, 1), frame->RowText(1, 2), frame->RowText(1, 3)}),
            (QStringList{"TYX2/10", "127.0.0.5", "1-512", "1-512"}));
  EXPECT_EQ(frame->CurrentRow(), 1);
  ASSERT_EQ(boxes->BoxCount(), 1);
  TCustomTyxBox* box = boxes->BoxAt(0);
  EXPECT_TRUE(box->WanBox());
  EXPECT_EQ(box->IpStr(), "127.0.0.5");

  // The exact bytes are compared: CRLF line ends, a WanBoxes index mapping each address to the
  // box's registry name, then one section per box with its two ranges.
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray expected = QByteArray("[WanBoxes]\r\n") +  // the caller's section
                              "127.0.0.5=" + box->RegistryName().toLatin1() +
                              "\r\n"             // IP = registry name
                              "[127.0.0.5]\r\n"  // the box's own section
                              "Min1=1\r\n"       // range 1, first channel
                              "Max1=512\r\n"     // range 1, last channel
                              "Min2=1\r\n"       // range 2, first channel
                              "Max2=512\r\n";    // range 2, last channel
  EXPECT_EQ(written.readAll(), expected);

  // The same address again: the message, no second row, no second box.
  Enter(QStringLiteral("127.0.0.5"), frame->Button3);
  // A second Add with the same address is refused with a message and changes neither the grid nor
  // the manager.
  EXPECT_EQ(answerer.Count(), 1);
  EXPECT_EQ(answerer.LastTitle(), "IP conflict");
  EXPECT_EQ(answerer.LastText(), "IP 127.0.0.5 is already defined");
  EXPECT_EQ(frame->RowCount(), 2);
  EXPECT_EQ(boxes->BoxCount(), 1);
}

TEST_F(WanBoxesFrame, AddressesAreTakenOnlyInTheirNormalForm) {
  struct Case {
    const char* typed;
    const char* stored;   // null: refused
    const char* message;  // null: refused silently
  };
  // Blanks around and inside the text are dropped before parsing; a leading zero or a missing
  // octet is refused without a message, while a value over 255 or a non-number gets one.
  const Case cases[] = {
      {" 127.0.0.6 ", "127.0.0.6", nullptr},
      {"127 .0.0.7", "127.0.0.7", nullptr},
      {"127.0.0.06", nullptr, nullptr},  // a leading zero
      {"127.0.0", nullptr, nullptr},     // a missing octet
      {"127.0.0.256", nullptr, "The string 127.0.0.256 does not translate into a valid IP."},
      {"box", nullptr, "The string box does not translate into a valid IP."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    test::TMessageBoxAnswerer answerer;
    const int rows = frame->RowCount();
    Enter(QString::fromLatin1(c.typed), frame->Button3);
    if (c.stored) {
      ASSERT_EQ(frame->RowCount(), rows + 1);
      EXPECT_EQ(frame->RowText(rows, 1), c.stored);
      EXPECT_TRUE(FileKeys().contains(c.stored));
    } else {
      EXPECT_EQ(frame->RowCount(), rows);
    }
    EXPECT_EQ(answerer.Count(), c.message ? 1 : 0);
    if (c.message) {
      EXPECT_EQ(answerer.LastText(), c.message);
    }
  }
  // Only the first two cases were stored, so the manager holds two boxes.
  EXPECT_EQ(boxes->BoxCount(), 2);
}

TEST_F(WanBoxesFrame, UpdateStoresAddressAndRangesAndKeepsItsOwnAddress) {
  test::TMessageBoxAnswerer answerer;
  Enter(QStringLiteral("127.0.0.5"), frame->Button3);
  Enter(QStringLiteral("127.0.0.8"), frame->Button3);
  frame->SelectRow(1);
  // Selecting a row copies its address into Edit1.
  EXPECT_EQ(frame->Edit1->text(), "127.0.0.5");
  // Spin3 is the end of range 1 and Spin2 the start of range 2, so after Update the rows read
  // 1-100 and 20-512.
  TypeSpin(frame->Spin3, 100);
  TypeSpin(frame->Spin2, 20);
  QTest::mouseClick(frame->Button2, Qt::LeftButton);  // its own address: no conflict
  EXPECT_EQ(answerer.Count(), 0);
  EXPECT_EQ(Column(2), (QStringList{"1-100", "1-512"}));
  EXPECT_EQ(Column(3), (QStringList{"20-512", "1-512"}));
  TIniFile ini(file);
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadInteger("127.0.0.5", "Max1", 0), 100);
  EXPECT_EQ(ini.ReadInteger("127.0.0.5", "Min2", 0), 20);
  // Another row's address is a conflict.
  Enter(QStringLiteral("127.0.0.8"), frame->Button2);
  EXPECT_EQ(answerer.Count(), 1);
  EXPECT_EQ(Column(1), (QStringList{"127.0.0.5", "127.0.0.8"}));
  // A new address for the row moves the box.
  Enter(QStringLiteral("127.0.0.9"), frame->Button2);
  EXPECT_EQ(Column(1), (QStringList{"127.0.0.9", "127.0.0.8"}));
  EXPECT_EQ(boxes->BoxAt(0)->IpStr(), "127.0.0.9");
  EXPECT_EQ(FileKeys(), (QStringList{"127.0.0.9", "127.0.0.8"}));
}

TEST_F(WanBoxesFrame, TheRangeSpinsKeepStartAtOrBelowEnd) {
  Enter(QStringLiteral("127.0.0.5"), frame->Button3);
  frame->SelectRow(1);
  // A start of 300 becomes the minimum of the end spin, so typing 200 into the end cannot leave it
  // below 300.
  TypeSpin(frame->Spin1, 300);
  EXPECT_EQ(frame->Spin1->value(), 300);
  EXPECT_EQ(frame->Spin3->minimum(), 300);  // the end takes nothing below the start
  EXPECT_EQ(frame->Spin3->maximum(), 512);
  EXPECT_EQ(frame->Spin3->value(), 512);
  TypeSpin(frame->Spin3, 200);
  EXPECT_GE(frame->Spin3->value(), 300);
  TypeSpin(frame->Spin3, 400);
  EXPECT_EQ(frame->Spin3->value(), 400);
  EXPECT_EQ(frame->Spin1->maximum(), 400);  // nor the start above the end
  // Range 2 is not touched.
  EXPECT_EQ(frame->Spin2->value(), 1);
  EXPECT_EQ(frame->Spin4->value(), 512);
  EXPECT_EQ(frame->Spin4->minimum(), 1);
  EXPECT_EQ(frame->Spin2->maximum(), 512);
  // An end that stands below the start (set without its own handler) is
  // lifted to the start when the start changes.
  {
    // The blocker keeps Spin3's own handler from running, so the end can sit at 250 below the
    // start of 300.
    const QSignalBlocker quiet(frame->Spin3);
    frame->Spin3->setMinimum(1);
    frame->Spin3->setValue(250);
  }
  // Calling the start handler directly must lift the end to the start.
  frame->Spin1Modified();
  EXPECT_EQ(frame->Spin3->value(), 300);
}

TEST_F(WanBoxesFrame, DeletingTheMiddleRowKeepsTheOrderAndRewritesTheFile) {
  for (const char* ip : {"127.0.0.5", "127.0.0.6", "127.0.0.7"}) Enter(QString::fromLatin1(ip), frame->Button3);
  ASSERT_EQ(FileKeys(), (QStringList{"127.0.0.5", "127.0.0.6", "127.0.0.7"}));
  frame->StringGrid1->setFocus();
  // Grid item row 1 is the second box; the frame counts the header as row 0, so CurrentRow reads
  // 2.
  const QRect middle = frame->StringGrid1->visualItemRect(frame->StringGrid1->item(1, 1));
  QTest::mouseClick(frame->StringGrid1->viewport(), Qt::LeftButton, {}, middle.center());
  EXPECT_EQ(frame->CurrentRow(), 2);
  QTest::mouseClick(frame->Button1, Qt::LeftButton);
  EXPECT_EQ(Column(1), (QStringList{"127.0.0.5", "127.0.0.7"}));
  EXPECT_EQ(FileKeys(), (QStringList{"127.0.0.5", "127.0.0.7"}));
  ASSERT_EQ(boxes->BoxCount(), 2);
  EXPECT_EQ(boxes->BoxAt(1)->IpStr(), "127.0.0.7");
  // A box deleted elsewhere leaves its row too.
  boxes->SFree(boxes->BoxAt(0), true);
  EXPECT_EQ(Column(1), (QStringList{"127.0.0.7"}));
}

}  // namespace
}  // namespace vela
