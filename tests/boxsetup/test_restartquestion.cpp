// The question before a box restarts to store its changes, driven by its
// buttons: only "Restart" says yes, and "Don't ask again this session" counts
// only with it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "DialogTestSupport.h"
#include "boxsetup/RestartQuestion.h"

namespace vela::test {
namespace {

TEST(RestartQuestion, OnlyRestartSaysYesAndTheTickCountsOnlyWithIt) {
  struct TCase {
    const char* Button;
    bool Tick;
    bool Restarts;
    bool DontAskAgain;
  };
  for (const TCase c : {TCase{"Restart", false, true, false}, TCase{"Restart", true, true, true},
                        TCase{"Cancel", true, false, false}, TCase{nullptr, false, false, false}}) {
    SCOPED_TRACE(::testing::Message() << (c.Button ? c.Button : "Enter") << (c.Tick ? " ticked" : ""));
    bool dontAsk = false;
    bool restarts = !c.Restarts;
    DriveModal([&] { restarts = AskRestart(nullptr, QStringLiteral("Stage Right"), dontAsk); },
               [&](QWidget* modal) {
                 auto* box = qobject_cast<QMessageBox*>(modal);
                 ASSERT_NE(box, nullptr);
                 EXPECT_EQ(box->text(), QStringLiteral("Restart Stage Right now? Its DMX stops for a few seconds."));
                 ASSERT_NE(box->checkBox(), nullptr);
                 EXPECT_EQ(box->checkBox()->text(), QStringLiteral("Don't ask again this session"));
                 if (c.Tick) QTest::mouseClick(box->checkBox(), Qt::LeftButton);
                 if (c.Button) {
                   auto* button = box->findChild<QPushButton*>(QLatin1String(c.Button));
                   ASSERT_NE(button, nullptr);
                   EXPECT_EQ(button->text(), QLatin1String(c.Button));
                   QTest::mouseClick(button, Qt::LeftButton);
                 } else {
                   // A stray Enter takes the default button, which restarts nothing.
                   QTest::keyClick(box, Qt::Key_Return);
                 }
               });
    EXPECT_EQ(restarts, c.Restarts);
    EXPECT_EQ(dontAsk, c.DontAskAgain);
  }
}

}  // namespace
}  // namespace vela::test
