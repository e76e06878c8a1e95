// The property editor of an Ethernet output wrapper: the two-list frame whose
// "Output" list shows the wrapper's in blocks and whose "Input" list shows
// the out blocks of the wrapper's protocol object, following the wrapper the
// editor pane binds it to.
#include <gtest/gtest.h>

#include <QDir>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include "boxsetup/EtherOutputEditor.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/PropertiesFrame.h"
#include "browser/SubListPropsFrm.h"
#include "dmx/DmxArea.h"
#include "ethernet/DmxEther.h"
#include "framework/FrameworkHooks.h"
#include "framework/ViewList.h"
#include "pool/VelaProtocol.h"

namespace vela::test {
namespace {

class OutputEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTheViewList(&views);
    FrameworkHooks().Notify = [this](uint32_t Msg, TVelaObject* Obj, intptr_t Second, int32_t Integer) {
      views.Broadcast(Msg, Obj, Second, Integer);
    };
    RegisterPropertyFrames();
    RegisterEtherOutputEditor();
  }
  void TearDown() override {
    UnregisterEtherOutputEditor();
    FrameworkHooks().Notify = nullptr;
    SetTheViewList(nullptr);
  }
  TViewList views;
};

TEST_F(OutputEditorTest, TheEditorPaneShowsAWrappersInBlocksAndItsProtocolsOutBlocks) {
  auto* outputs = TDmxEtherOutputs::Create();
  TEtherOutputProtocol* first = TEtherOutputProtocol::Create(TVelaPoolProtocol::Create(), QStringLiteral("Pool"));
  TEtherOutputProtocol* second = TEtherOutputProtocol::Create(nullptr, QStringLiteral("Bare"));
  outputs->SInsert(first);
  outputs->SInsert(second);
  EXPECT_EQ(first->ParamEditorClass(), TSubListPropsFrame::FrameClassInfo());

  QWidget panel;
  panel.resize(576, 350);
  auto* frame = qobject_cast<TSubListPropsFrame*>(ShowObjectEditor(first, &panel, &panel));
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(first->InBlocks(), nullptr);
  ASSERT_NE(first->RefObject()->OutBlocks(), nullptr);
  EXPECT_EQ(frame->OutputBrowser->RootObject(), first->InBlocks());
  EXPECT_EQ(frame->InputBrowser->RootObject(), first->RefObject()->OutBlocks());
  EXPECT_EQ(frame->OutputBrowser->Model()->rowCount(), kEtherOutputBlocks);
  EXPECT_EQ(frame->InputBrowser->Model()->rowCount(), first->RefObject()->OutBlocks()->Numblocks());
  // Pictures of both pages when asked for.
  if (const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR"); !dir.isEmpty()) {
    panel.show();
    QTest::qWait(200);
    EXPECT_TRUE(panel.grab().save(QDir(dir).filePath(QStringLiteral("wrapper-editor-output.png"))));
    frame->PageControl1->setCurrentIndex(1);
    QTest::qWait(200);
    EXPECT_TRUE(panel.grab().save(QDir(dir).filePath(QStringLiteral("wrapper-editor-input.png"))));
    frame->PageControl1->setCurrentIndex(0);
  }

  // The pane keeps the frame for the next wrapper; the lists follow it. A
  // wrapper without a protocol object has no input list.
  EXPECT_EQ(ShowObjectEditor(second, &panel, &panel), frame);
  EXPECT_EQ(frame->OutputBrowser->RootObject(), second->InBlocks());
  EXPECT_EQ(frame->InputBrowser->RootObject(), nullptr);

  // A deleted wrapper takes its lists along.
  ShowObjectEditor(first, &panel, &panel);
  outputs->SFree(first, true);
  EXPECT_EQ(frame->Myobject(), nullptr);
  EXPECT_EQ(frame->OutputBrowser->RootObject(), nullptr);
  EXPECT_EQ(frame->InputBrowser->RootObject(), nullptr);
  ShowObjectEditor(nullptr, &panel, &panel);
  FreeObj(outputs);
}

}  // namespace
}  // namespace vela::test
