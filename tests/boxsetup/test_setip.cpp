/*
 * Drives the Set IP dialog through its widgets and checks what it shows and what it returns. The
 * tests cover its controls and texts, the eight octet edits (1 to 4 for the address, 5 to 8 for
 * the mask), the Ip and Mask properties, and the check run when OK is pressed. They also cover the
 * tie between the Use DHCP box and the timeout list, and the cancel paths. CheckIpEntries is also
 * tested alone, without widgets, through the TIpEntryCheck it returns. EditIpSettings is driven as
 * a modal call: DriveModal runs it in one callable while the other callable works the open dialog,
 * and the TIpSettings passed in are compared afterwards. TMessageBoxAnswerer catches the message
 * boxes raised meanwhile, so a test can count them and read their title, text and icon.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <array>

#include "DialogTestSupport.h"
#include "boxsetup/SetIp.h"
#include "common/QtPrinters.h"

using namespace vela;
using vela::test::ChooseByKeys;
using vela::test::ClickCheckBox;
using vela::test::DriveModal;
using vela::test::TMessageBoxAnswerer;
using vela::test::TypeInto;

namespace {

using TOctets = std::array<const char*, 4>;

// Types the eight octets into the dialog's edits.
void TypeOctets(TSetIpCheck& dialog, const TOctets& ip, const TOctets& mask) {
  // Octet i of the address goes to edit i+1 and octet i of the mask to edit i+5, so i = 0 fills
  // edits 1 and 5 and i = 3 fills edits 4 and 8.
  for (int i = 0; i < 4; ++i) {
    TypeInto(dialog.MaskEdit(i + 1), QString::fromLatin1(ip[i]));
    TypeInto(dialog.MaskEdit(i + 5), QString::fromLatin1(mask[i]));
  }
}

// ---- Look --------------------------------------------------------------------

TEST(SetIpDialog, ShowsTheControlsWithTheirTexts) {
  TSetIpCheck dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set IP"));
  EXPECT_EQ(dialog.Label1->text(), QStringLiteral("IP"));
  EXPECT_EQ(dialog.Label2->text(), QStringLiteral("Mask"));
  EXPECT_EQ(dialog.Label3->text(), QStringLiteral("DHCP Timeout"));
  EXPECT_EQ(dialog.DHCP->text(), QStringLiteral("Use DHCP"));
  EXPECT_EQ(dialog.DHCP->layoutDirection(), Qt::RightToLeft);  // text on the left
  EXPECT_EQ(dialog.Button1->text(), QStringLiteral("Ok"));
  // "Cancel" stands beside "Ok", the one confirmation; the note says what OK does.
  EXPECT_EQ(dialog.CancelButton->text(), QStringLiteral("Cancel"));
  // The dialog holds no push button besides Ok and Cancel.
  EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 2);
  // Cancel must not be the default button, so Return in an octet reaches Ok, as EnterInAnOctetIsOk
  // expects.
  EXPECT_FALSE(dialog.CancelButton->isDefault());
  EXPECT_EQ(dialog.RestartNote->text(), QStringLiteral("The box restarts with the new settings."));
  // Only the close button is asked for in the title bar; minimize, maximize and context help must
  // all be absent.
  const Qt::WindowFlags flags = dialog.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
}

TEST(SetIpDialog, StartsWithMask255AndNoDhcp) {
  TSetIpCheck dialog;
  for (int n = 1; n <= 8; ++n) {
    ASSERT_NE(dialog.MaskEdit(n), nullptr);
    EXPECT_EQ(dialog.MaskEdit(n)->objectName(), QStringLiteral("MaskEdit%1").arg(n));
    // Only edit 5, the first mask octet, starts filled, with 255; every other edit starts empty,
    // and the streamed n names the failing edit.
    EXPECT_EQ(dialog.MaskEdit(n)->text(), n == 5 ? QStringLiteral("255") : QString()) << n;
  }
  // MaskEdit counts from 1 over the eight edits and returns null for 0 and for 9.
  EXPECT_EQ(dialog.MaskEdit(0), nullptr);
  EXPECT_EQ(dialog.MaskEdit(9), nullptr);
  EXPECT_FALSE(dialog.DHCP->isChecked());
  EXPECT_EQ(dialog.ComboBox1->currentIndex(), 0);
  // Nothing has been written yet, so both properties are empty even though edit 5 shows 255.
  EXPECT_TRUE(dialog.Ip().isEmpty());
  EXPECT_TRUE(dialog.Mask().isEmpty());
}

TEST(SetIpDialog, ListsTheTenTimeouts) {
  // Entry i of the list is the value later stored as the DHCP byte, so entry 0 means no DHCP;
  // texts are compared exactly, spacing included.
  const QStringList expected = {
      "No DHCP",
      "2 seconds",
      "6 seconds (2+4)",
      "14 seconds (6+8)",
      "30 seconds (14+16)",
      "1 minute 2 seconds  (30+32) ",
      "2 minites 6 seconds (62+64)",
      "4 minutes 14 seconds (126+128)",
      "8 minutes30 Seconds  (254+256)",
      "17 minutes 2 seconds (510+512)",
  };
  TSetIpCheck dialog;
  ASSERT_EQ(dialog.ComboBox1->count(), 10);
  EXPECT_FALSE(dialog.ComboBox1->isEditable());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(dialog.ComboBox1->itemText(i), expected[i]) << i;
  // DhcpTimeoutTexts must return the same list the combo box shows.
  EXPECT_EQ(DhcpTimeoutTexts(), expected);
}

TEST(SetIpDialog, OctetEditsTakeAtMostThreeDigits) {
  TSetIpCheck dialog;
  dialog.show();
  // The letter and the blank are refused and the 4 would be a fourth digit, so "12a3 4" ends as
  // "123".
  TypeInto(dialog.MaskEdit(1), QStringLiteral("12a3 4"));
  EXPECT_EQ(dialog.MaskEdit(1)->text(), QStringLiteral("123"));
}

TEST(SetIpDialog, TheOctetsShowTheirNumbersWithoutBlanks) {
  TSetIpCheck dialog;
  dialog.SetIp(QStringLiteral("10.0.7.21"));
  dialog.show();
  TypeInto(dialog.MaskEdit(8), QStringLiteral("0"));
  // Edits 1 to 4 come from SetIp, edit 5 keeps its starting 255, edits 6 and 7 stay empty and edit
  // 8 holds the typed 0; displayText must equal these texts with no placeholder characters.
  const char* shown[] = {"10", "0", "7", "21", "255", "", "", "0"};
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(dialog.MaskEdit(n)->displayText(), QString::fromLatin1(shown[n - 1])) << n;
  // A picture of the dialog as the user sees it, when asked for.
  if (const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR"); !dir.isEmpty()) {
    // A failed save fails the test; the picture is written as setip.png in the named directory.
    EXPECT_TRUE(dialog.grab().save(QDir(dir).filePath(QStringLiteral("setip.png"))));
  }
}

// ---- Ip and Mask properties ------------------------------------------------------

TEST(SetIpDialog, WritingIpAndMaskFillsTheOctets) {
  TSetIpCheck dialog;
  // SetIp and SetMask split the dotted text across the four edits of their own half, and the
  // properties read back the texts written.
  dialog.SetIp(QStringLiteral("10.1.22.213"));
  dialog.SetMask(QStringLiteral("255.255.240.0"));
  const std::array<const char*, 8> expected = {"10", "1", "22", "213", "255", "255", "240", "0"};
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(dialog.MaskEdit(n)->text(), QString::fromLatin1(expected[n - 1])) << n;
  EXPECT_EQ(dialog.Ip(), QStringLiteral("10.1.22.213"));
  EXPECT_EQ(dialog.Mask(), QStringLiteral("255.255.240.0"));
}

TEST(SetIpDialog, AnUnreadableTextShowsAs255) {
  TSetIpCheck dialog;
  // Neither string gives four octets, so each half falls back to 255 in every edit it owns: edits
  // 1 to 4 from SetIp, edits 5 to 8 from SetMask.
  dialog.SetIp(QStringLiteral("not an address"));
  dialog.SetMask(QStringLiteral("1.2.3"));
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(dialog.MaskEdit(n)->text(), QStringLiteral("255")) << n;
  EXPECT_EQ(dialog.Ip(), QStringLiteral("not an address"));  // the property keeps what was written
  EXPECT_EQ(dialog.Mask(), QStringLiteral("1.2.3"));
}

// ---- OK with valid entries ---------------------------------------------------------

struct TValidCase {
  // One accepted entry: the four octet texts typed into each half, and the dotted strings Ip and
  // Mask must return after OK.
  TOctets ip;
  TOctets mask;
  const char* expectedIp;
  const char* expectedMask;
};

class SetIpValidTest : public ::testing::TestWithParam<TValidCase> {};

TEST_P(SetIpValidTest, OkClosesWithTheEnteredValues) {
  const TValidCase& c = GetParam();
  TSetIpCheck dialog;
  // The preload is overwritten by typing, so the result comes from the typed octets.
  dialog.SetIp(QStringLiteral("192.168.0.10"));
  dialog.SetMask(QStringLiteral("255.255.255.0"));
  dialog.show();
  TypeOctets(dialog, c.ip, c.mask);
  TMessageBoxAnswerer answerer;
  QTest::mouseClick(dialog.Button1, Qt::LeftButton);
  // No message box may appear; if one does, its text is printed to show which check refused the
  // entry.
  EXPECT_EQ(answerer.Count(), 0) << answerer.LastText().toStdString();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // After acceptance the properties are built from the edits in plain decimal form, e.g. typed
  // "010" gives "10".
  EXPECT_EQ(dialog.Ip(), QString::fromLatin1(c.expectedIp));
  EXPECT_EQ(dialog.Mask(), QString::fromLatin1(c.expectedMask));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SetIpValidTest,
    ::testing::Values(
        TValidCase{{"192", "168", "1", "20"}, {"255", "255", "255", "0"}, "192.168.1.20", "255.255.255.0"},
        TValidCase{{"1", "0", "0", "1"}, {"255", "0", "0", "0"}, "1.0.0.1", "255.0.0.0"},
        TValidCase{{"223", "255", "254", "1"}, {"255", "255", "255", "0"}, "223.255.254.1", "255.255.255.0"},
        TValidCase{{"172", "16", "0", "200"}, {"255", "240", "0", "0"}, "172.16.0.200", "255.240.0.0"},
        // Leading zeros are digits of a decimal number and are not kept.
        TValidCase{{"010", "001", "002", "003"}, {"255", "000", "0", "0"}, "10.1.2.3", "255.0.0.0"},
        // A point-to-point mask has no network or broadcast address to avoid.
        TValidCase{{"10", "0", "0", "0"}, {"255", "255", "255", "254"}, "10.0.0.0", "255.255.255.254"},
        TValidCase{{"10", "9", "8", "7"}, {"255", "255", "255", "255"}, "10.9.8.7", "255.255.255.255"}));

TEST(SetIpDialog, EnterInAnOctetIsOk) {
  TSetIpCheck dialog;
  dialog.SetIp(QStringLiteral("192.168.0.10"));
  dialog.SetMask(QStringLiteral("255.255.255.0"));
  dialog.show();
  // Return in edit 4 reaches the default Ok button, so the same check runs and the preloaded entry
  // is accepted unchanged.
  QTest::keyClick(dialog.MaskEdit(4), Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Ip(), QStringLiteral("192.168.0.10"));
}

// ---- OK with a faulty entry ----------------------------------------------------------

struct TFaultCase {
  // One refused entry: the typed octets, the edit from 1 to 8 that must receive focus, and the
  // exact warning text.
  TOctets ip;
  TOctets mask;
  int failedEdit;
  const char* message;
};

class SetIpFaultTest : public ::testing::TestWithParam<TFaultCase> {};

TEST_P(SetIpFaultTest, OkSaysWhatIsWrongAndStaysOpen) {
  const TFaultCase& c = GetParam();
  TSetIpCheck dialog;
  dialog.SetIp(QStringLiteral("192.168.0.10"));
  dialog.SetMask(QStringLiteral("255.255.255.0"));
  dialog.show();
  TypeOctets(dialog, c.ip, c.mask);
  TMessageBoxAnswerer answerer;
  QTest::mouseClick(dialog.Button1, Qt::LeftButton);
  // Exactly one warning, titled like the dialog and carrying the warning icon.
  EXPECT_EQ(answerer.Count(), 1);
  EXPECT_EQ(answerer.LastText(), QString::fromUtf8(c.message));
  EXPECT_EQ(answerer.LastTitle(), QStringLiteral("Set IP"));
  EXPECT_EQ(answerer.LastIcon(), QMessageBox::Warning);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // Focus goes to the edit that holds the fault, so the user can retype it at once.
  EXPECT_EQ(dialog.focusWidget(), dialog.MaskEdit(c.failedEdit));
  // The properties keep what the caller wrote.
  EXPECT_EQ(dialog.Ip(), QStringLiteral("192.168.0.10"));
  EXPECT_EQ(dialog.Mask(), QStringLiteral("255.255.255.0"));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SetIpFaultTest,
    ::testing::Values(
        TFaultCase{{"0", "1", "1", "1"},
                   {"255", "0", "0", "0"},
                   1,
                   "Number 1 of the IP address is \"0\"; enter a whole number from 1 to 223."},
        TFaultCase{{"224", "1", "1", "1"},
                   {"255", "0", "0", "0"},
                   1,
                   "Number 1 of the IP address is \"224\"; enter a whole number from 1 to 223."},
        TFaultCase{{"", "1", "1", "1"},
                   {"255", "0", "0", "0"},
                   1,
                   "Number 1 of the IP address is empty; enter a whole number from 1 to 223."},
        TFaultCase{{"127", "0", "0", "1"},
                   {"255", "0", "0", "0"},
                   1,
                   "An IP address starting with 127 is a loopback address, which a box cannot use."},
        TFaultCase{{"10", "256", "1", "1"},
                   {"255", "0", "0", "0"},
                   2,
                   "Number 2 of the IP address is \"256\"; enter a whole number from 0 to 255."},
        TFaultCase{{"10", "1", "", "1"},
                   {"255", "0", "0", "0"},
                   3,
                   "Number 3 of the IP address is empty; enter a whole number from 0 to 255."},
        TFaultCase{{"10", "1", "1", "999"},
                   {"255", "0", "0", "0"},
                   4,
                   "Number 4 of the IP address is \"999\"; enter a whole number from 0 to 255."},
        // The first mask number is checked like the others.
        TFaultCase{{"10", "1", "1", "1"},
                   {"300", "0", "0", "0"},
                   5,
                   "Number 1 of the mask is \"300\"; enter a whole number from 0 to 255."},
        TFaultCase{{"10", "1", "1", "1"},
                   {"255", "256", "0", "0"},
                   6,
                   "Number 2 of the mask is \"256\"; enter a whole number from 0 to 255."},
        TFaultCase{{"10", "1", "1", "1"},
                   {"255", "255", "", "0"},
                   7,
                   "Number 3 of the mask is empty; enter a whole number from 0 to 255."},
        TFaultCase{{"10", "1", "1", "1"},
                   {"255", "0", "255", "0"},
                   5,
                   "The mask 255.0.255.0 is not a subnet mask: it must be ones followed only by zeros, such as "
                   "255.255.255.0."},
        TFaultCase{{"10", "1", "1", "1"},
                   {"0", "0", "0", "0"},
                   5,
                   "The mask 0.0.0.0 is not a subnet mask: it must be ones followed only by zeros, such as "
                   "255.255.255.0."},
        TFaultCase{{"192", "168", "1", "0"},
                   {"255", "255", "255", "0"},
                   4,
                   "192.168.1.0 is the network address of its subnet under the mask 255.255.255.0; a box cannot "
                   "use it."},
        TFaultCase{{"192", "168", "1", "255"},
                   {"255", "255", "255", "0"},
                   4,
                   "192.168.1.255 is the broadcast address of its subnet under the mask 255.255.255.0; a box "
                   "cannot use it."}));

TEST(SetIpDialog, AFaultCanBeCorrectedAndOkPressedAgain) {
  TSetIpCheck dialog;
  dialog.show();
  // 224 is above the 1 to 223 range, so the first OK is refused with focus on edit 1.
  TypeOctets(dialog, {"224", "1", "2", "3"}, {"255", "255", "0", "0"});
  TMessageBoxAnswerer answerer;
  QTest::mouseClick(dialog.Button1, Qt::LeftButton);
  ASSERT_EQ(answerer.Count(), 1);
  ASSERT_TRUE(dialog.isVisible());
  // The cursor sits in the faulty octet with its text selected: typing replaces it.
  QTest::keyClicks(dialog.MaskEdit(1), QStringLiteral("100"));
  EXPECT_EQ(dialog.MaskEdit(1)->text(), QStringLiteral("100"));
  QTest::mouseClick(dialog.Button1, Qt::LeftButton);
  // Count staying at 1 shows the second OK raised no new warning and accepted 100.1.2.3.
  EXPECT_EQ(answerer.Count(), 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Ip(), QStringLiteral("100.1.2.3"));
  EXPECT_EQ(dialog.Mask(), QStringLiteral("255.255.0.0"));
}

// ---- The check itself, without the widgets ---------------------------------------------

TEST(CheckIpEntries, TrimsAndReadsDecimal) {
  const TIpEntryCheck check = CheckIpEntries({" 192 ", "168", "\t1", "020"}, {"255 ", "255", "255", " 0"});
  ASSERT_TRUE(check.Ok) << check.Message.toStdString();
  EXPECT_EQ(check.Ip, 0xC0A80114u);
  EXPECT_EQ(check.Mask, 0xFFFFFF00u);
  // On success FailedEdit is 0 and Message is empty; on failure FailedEdit numbers the edit from 1
  // to 8.
  EXPECT_EQ(check.FailedEdit, 0);
  EXPECT_TRUE(check.Message.isEmpty());
}

TEST(CheckIpEntries, RefusesNonDigitsAndLongNumbers) {
  // Only plain digits are taken after trimming: a sign, a hex prefix, an inner blank or a fourth
  // digit fails its edit; "-0" in mask octet 2 fails edit 6, since the mask edits are 5 to 8.
  EXPECT_EQ(CheckIpEntries({"+1", "1", "1", "1"}, {"255", "0", "0", "0"}).FailedEdit, 1);
  EXPECT_EQ(CheckIpEntries({"1", "0x1", "1", "1"}, {"255", "0", "0", "0"}).FailedEdit, 2);
  EXPECT_EQ(CheckIpEntries({"1", "1", "1 1", "1"}, {"255", "0", "0", "0"}).FailedEdit, 3);
  EXPECT_EQ(CheckIpEntries({"1", "1", "1", "0001"}, {"255", "0", "0", "0"}).FailedEdit, 4);
  EXPECT_EQ(CheckIpEntries({"1", "1", "1", "1"}, {"255", "-0", "0", "0"}).FailedEdit, 6);
}

TEST(CheckIpEntries, TheFirstFaultIsReported) {
  // Edits are checked in order and only the first fault is reported: edit 2 is empty, so edit 3's
  // 300 and the empty mask are never reached.
  const TIpEntryCheck check = CheckIpEntries({"1", "", "300", ""}, {"", "", "", ""});
  EXPECT_FALSE(check.Ok);
  EXPECT_EQ(check.FailedEdit, 2);
}

// ---- DHCP check box and list ----------------------------------------------------------

TEST(SetIpDialog, TickingUseDhcpWithNoDhcpSelectsSixSeconds) {
  TSetIpCheck dialog;
  dialog.show();
  ASSERT_EQ(dialog.ComboBox1->currentIndex(), 0);
  // Ticking the box while No DHCP (entry 0) is selected moves the list to entry 2, six seconds.
  ClickCheckBox(dialog.DHCP);
  EXPECT_TRUE(dialog.DHCP->isChecked());
  EXPECT_EQ(dialog.ComboBox1->currentIndex(), 2);
  EXPECT_EQ(dialog.ComboBox1->currentText(), QStringLiteral("6 seconds (2+4)"));
}

TEST(SetIpDialog, ClearingUseDhcpSelectsNoDhcp) {
  TSetIpCheck dialog;
  dialog.show();
  // Choosing entry 7 ticks the box by itself, which the ASSERT relies on; clearing the box then
  // returns the list to entry 0.
  ChooseByKeys(dialog.ComboBox1, 7);
  ASSERT_TRUE(dialog.DHCP->isChecked());
  ClickCheckBox(dialog.DHCP);
  EXPECT_FALSE(dialog.DHCP->isChecked());
  EXPECT_EQ(dialog.ComboBox1->currentIndex(), 0);
}

struct TListCase {
  // A list entry to choose and whether Use DHCP must end ticked.
  int index;
  bool ticked;
};

class SetIpListTest : public ::testing::TestWithParam<TListCase> {};

TEST_P(SetIpListTest, ChoosingAnEntrySetsUseDhcp) {
  const TListCase& c = GetParam();
  // Each case runs from an unticked start (setting 0) and a ticked one (setting 4), so the tick
  // must follow the chosen entry whatever it was before, and DhcpSetting must read back that
  // entry.
  for (bool startTicked : {false, true}) {
    TSetIpCheck dialog;
    dialog.SetDhcpSetting(startTicked ? 4 : 0);
    dialog.show();
    ChooseByKeys(dialog.ComboBox1, c.index);
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), c.index);
    EXPECT_EQ(dialog.DHCP->isChecked(), c.ticked) << "index " << c.index << " from ticked " << startTicked;
    EXPECT_EQ(dialog.DhcpSetting(), c.index);
  }
}

// Only entry 0 leaves the box clear; entries 1, 2, 5 and 9 sample the rest.
INSTANTIATE_TEST_SUITE_P(Entries, SetIpListTest,
                         ::testing::Values(TListCase{0, false}, TListCase{1, true}, TListCase{2, true},
                                           TListCase{5, true}, TListCase{9, true}));

struct TPreloadCase {
  // A DHCP byte as stored for the box, with the list entry and tick it must show.
  uint8_t setting;
  int index;
  bool ticked;
};

class SetIpPreloadTest : public ::testing::TestWithParam<TPreloadCase> {};

TEST_P(SetIpPreloadTest, ABoxSettingShowsAsListEntryAndTick) {
  const TPreloadCase& c = GetParam();
  TSetIpCheck dialog;
  dialog.SetDhcpSetting(c.setting);
  EXPECT_EQ(dialog.ComboBox1->currentIndex(), c.index);
  EXPECT_EQ(dialog.DHCP->isChecked(), c.ticked);
}

// Settings 0, 1 and 9 show as the same entry; settings past the last entry, here 10, 12 and 255,
// show as entry 2 with the box ticked.
INSTANTIATE_TEST_SUITE_P(Settings, SetIpPreloadTest,
                         ::testing::Values(TPreloadCase{0, 0, false}, TPreloadCase{1, 1, true},
                                           TPreloadCase{9, 9, true}, TPreloadCase{10, 2, true},
                                           TPreloadCase{12, 2, true}, TPreloadCase{255, 2, true}));

// ---- Cancel -------------------------------------------------------------------------------

TEST(SetIpDialog, EscapeCancelsWithoutChecking) {
  TSetIpCheck dialog;
  dialog.SetIp(QStringLiteral("192.168.0.10"));
  dialog.SetMask(QStringLiteral("255.255.255.0"));
  dialog.show();
  // Octets 0 and 300 would fail the OK check, so the absent message box shows that Escape skips
  // the check.
  TypeOctets(dialog, {"0", "", "", ""}, {"300", "", "", ""});
  TMessageBoxAnswerer answerer;
  QTest::keyClick(dialog.MaskEdit(1), Qt::Key_Escape);
  EXPECT_EQ(answerer.Count(), 0);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // Rejecting keeps the properties as written before show, not as typed.
  EXPECT_EQ(dialog.Ip(), QStringLiteral("192.168.0.10"));
  EXPECT_EQ(dialog.Mask(), QStringLiteral("255.255.255.0"));
}

TEST(SetIpDialog, TheCloseButtonCancelsWithoutChecking) {
  TSetIpCheck dialog;
  dialog.show();
  TMessageBoxAnswerer answerer;
  // close() returns true, so closing is not vetoed, and the result is Rejected; Ip stays empty
  // because nothing was ever written.
  EXPECT_TRUE(dialog.close());
  EXPECT_EQ(answerer.Count(), 0);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(dialog.Ip().isEmpty());
}

// ---- EditIpSettings, the call the box model makes --------------------------------------------

TEST(EditIpSettings, PreloadsTheDialogAndReturnsTheEnteredValues) {
  TIpSettings settings{0xC0A80114u, 0xFFFFFF00u, 0};  // 192.168.1.20 / 255.255.255.0, no DHCP
  bool result = false;
  // The second callable works on the open modal dialog; EditIpSettings returns into result only
  // after the dialog closes.
  DriveModal([&] { result = EditIpSettings(nullptr, settings); },
             [](QWidget* modal) {
               auto* dialog = qobject_cast<TSetIpCheck*>(modal);
               ASSERT_NE(dialog, nullptr);
               EXPECT_EQ(dialog->Ip(), QStringLiteral("192.168.1.20"));
               EXPECT_EQ(dialog->Mask(), QStringLiteral("255.255.255.0"));
               EXPECT_EQ(dialog->MaskEdit(4)->text(), QStringLiteral("20"));
               EXPECT_FALSE(dialog->DHCP->isChecked());
               TypeInto(dialog->MaskEdit(3), QStringLiteral("7"));
               TypeInto(dialog->MaskEdit(7), QStringLiteral("0"));
               ClickCheckBox(dialog->DHCP);
               QTest::mouseClick(dialog->Button1, Qt::LeftButton);
             });
  EXPECT_TRUE(result);
  // Those entries pack as 0xC0A80714 and 0xFFFF0000, and entry 2 is stored as the DHCP byte.
  EXPECT_EQ(settings, (TIpSettings{0xC0A80714u, 0xFFFF0000u, 2}));
}

class EditIpSettingsDhcpTest : public ::testing::TestWithParam<int> {};

TEST_P(EditIpSettingsDhcpTest, TheChosenEntryIsTheDhcpByte) {
  const int index = GetParam();
  // DHCP byte 3 preloads list entry 3; each chosen entry must be stored as the byte, while the
  // address and mask stay as passed in.
  TIpSettings settings{0x0A000002u, 0xFF000000u, 3};
  bool result = false;
  DriveModal([&] { result = EditIpSettings(nullptr, settings); },
             [index](QWidget* modal) {
               auto* dialog = qobject_cast<TSetIpCheck*>(modal);
               ASSERT_NE(dialog, nullptr);
               EXPECT_EQ(dialog->ComboBox1->currentIndex(), 3);
               ChooseByKeys(dialog->ComboBox1, index);
               QTest::mouseClick(dialog->Button1, Qt::LeftButton);
             });
  EXPECT_TRUE(result);
  EXPECT_EQ(settings.Dhcp, index);
  EXPECT_EQ(settings.DefaultIp, 0x0A000002u);
  EXPECT_EQ(settings.Mask, 0xFF000000u);
}

// Range(0, 10) yields the entries 0 to 9, one run per list entry.
INSTANTIATE_TEST_SUITE_P(Entries, EditIpSettingsDhcpTest, ::testing::Range(0, 10));

TEST(EditIpSettings, ASettingBeyondTheListIsSavedAsTheEntryShown) {
  // Byte 12 lies past the list, so the dialog shows entry 2 ticked and OK stores 2, not 12.
  TIpSettings settings{0x0A000002u, 0xFF000000u, 12};
  bool result = false;
  DriveModal([&] { result = EditIpSettings(nullptr, settings); },
             [](QWidget* modal) {
               auto* dialog = qobject_cast<TSetIpCheck*>(modal);
               ASSERT_NE(dialog, nullptr);
               EXPECT_TRUE(dialog->DHCP->isChecked());
               EXPECT_EQ(dialog->ComboBox1->currentIndex(), 2);
               QTest::mouseClick(dialog->Button1, Qt::LeftButton);
             });
  EXPECT_TRUE(result);
  EXPECT_EQ(settings.Dhcp, 2);
}

TEST(EditIpSettings, CancelChangesNothing) {
  // Escape, or the "Cancel" button.
  for (const bool byButton : {false, true}) {
    // Names the cancel path in any failure, since both passes share the same assertions.
    SCOPED_TRACE(byButton ? "Cancel button" : "Escape");
    const TIpSettings before{0xC0A80114u, 0xFFFFFF00u, 5};
    TIpSettings settings = before;
    bool result = true;
    DriveModal([&] { result = EditIpSettings(nullptr, settings); },
               [byButton](QWidget* modal) {
                 auto* dialog = qobject_cast<TSetIpCheck*>(modal);
                 ASSERT_NE(dialog, nullptr);
                 // Both an edit and the list are changed before cancelling, so settings equal to
                 // before prove nothing was copied back.
                 TypeInto(dialog->MaskEdit(1), QStringLiteral("10"));
                 ChooseByKeys(dialog->ComboBox1, 0);
                 if (byButton)
                   QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
                 else
                   QTest::keyClick(dialog->MaskEdit(1), Qt::Key_Escape);
                 EXPECT_FALSE(dialog->isVisible());
               });
    // result starts true, so false here can only come from EditIpSettings.
    EXPECT_FALSE(result);
    EXPECT_EQ(settings, before);
  }
}

TEST(EditIpSettings, AFaultKeepsTheDialogOpenUntilCorrected) {
  TIpSettings settings{0xC0A80114u, 0xFFFFFF00u, 0};
  bool result = false;
  DriveModal([&] { result = EditIpSettings(nullptr, settings); },
             [](QWidget* modal) {
               auto* dialog = qobject_cast<TSetIpCheck*>(modal);
               ASSERT_NE(dialog, nullptr);
               TMessageBoxAnswerer answerer;
               // 256 in edit 6 is mask octet 2 out of range: one warning and the dialog stays
               // open; after 255 the next OK closes it with no further warning.
               TypeInto(dialog->MaskEdit(6), QStringLiteral("256"));
               QTest::mouseClick(dialog->Button1, Qt::LeftButton);
               EXPECT_EQ(answerer.Count(), 1);
               EXPECT_TRUE(dialog->isVisible());
               TypeInto(dialog->MaskEdit(6), QStringLiteral("255"));
               QTest::mouseClick(dialog->Button1, Qt::LeftButton);
               EXPECT_EQ(answerer.Count(), 1);
               EXPECT_FALSE(dialog->isVisible());
             });
  EXPECT_TRUE(result);
  // The corrected mask equals the preloaded one, so the settings come back unchanged while the
  // call still returns true.
  EXPECT_EQ(settings, (TIpSettings{0xC0A80114u, 0xFFFFFF00u, 0}));
}

}  // namespace
