#include "boxsetup/DmxMonitor.h"

#include <QComboBox>
#include <QLabel>

#include "boxsetup/Channelmap.h"
#include "channels/VelaChanViewFrame.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "dmx/ObjRef.h"
#include "pool/PoolUniverses.h"
#include "pool/VelaProtocol.h"

namespace vela {

namespace {

// The block and its channel that channel Channel of the frame stands for.
TDmxBlock* BlockOfChannel(TVelaChanFrame& Frame, uint16_t Channel, int& InBlock) {
  InBlock = Channel;
  if (TDmxBlock* shown = Frame.DisplayBlock()) return shown;
  TDmxArea* area = Frame.OwnerObject();
  if (!area || Channel == 0) return nullptr;
  // Channels count across the blocks one after the other.
  int first = 1;
  for (int i = 0; i < area->Numblocks(); ++i) {
    TDmxBlock* block = area->Block(i);
    if (!block) continue;
    if (Channel < first + block->BlockSize()) {
      InBlock = Channel - first + 1;
      return block;
    }
    first += block->BlockSize();
  }
  return nullptr;
}

// Counted as the box list and the pool block count them: the group as stored,
// the universe from one.
QString UniverseText(const TDmxBlock& Block) {
  return QStringLiteral("group %1, universe %2").arg(Block.NetGroup()).arg(Block.NetUniverse() + 1);
}

bool AnyHeard(const TDmxArea* Area) {
  for (int i = 0; Area && i < Area->Numblocks(); ++i)
    if (const TDmxBlock* block = Area->Block(i); block && block->Enabled()) return true;
  return false;
}

// What the chooser's items say when the pointer rests on them.
void UpdateChooserTips(TVelaChanFrame& Frame) {
  TDmxArea* area = Frame.OwnerObject();
  if (!area) return;
  QComboBox* chooser = Frame.ComboBox2;
  chooser->setItemData(0, QStringLiteral("Every universe heard, one after the other"), Qt::ToolTipRole);
  for (int i = 0; i < area->Numblocks() && i + 1 < chooser->count(); ++i) {
    const TDmxBlock* block = area->Block(i);
    chooser->setItemData(i + 1, block && block->Enabled() ? UniverseText(*block) : QStringLiteral("Not heard yet"),
                         Qt::ToolTipRole);
  }
}

void ShowNoInput(TVelaChanFrame& Frame, bool NoInput) {
  Frame.NoinputPanel->setVisible(NoInput);
  Frame.ChannelBox->setVisible(!NoInput);
}

}  // namespace

TOutputform* MakeDmxMonitor(TVelaPoolProtocol* Pool) {
  if (!Pool || !Pool->OutBlocks()) return nullptr;
  auto* form = new TOutputform(nullptr, false, Pool->OutBlocks());
  form->setObjectName(QStringLiteral("DmxMonitor"));
  TVelaChanFrame* frame = form->TChanFrame1;
  frame->SetGetchannelHint([frame](uint16_t Channel) {
    int inBlock = 0;
    const TDmxBlock* block = BlockOfChannel(*frame, Channel, inBlock);
    if (!block) return QString::number(Channel);
    const int position = block->Area() ? block->Area()->SIndexof(const_cast<TDmxBlock*>(block)) + 1 : 0;
    if (!block->Enabled()) return QStringLiteral("Block %1 (not heard yet): channel %2").arg(position).arg(inBlock);
    return QStringLiteral("Block %1, %2: channel %3").arg(position).arg(UniverseText(*block)).arg(inBlock);
  });
  // The packed layout: the channels of the universes heard.
  frame->SetOnChannelInPacked([frame](uint16_t Channel) {
    int inBlock = 0;
    const TDmxBlock* block = BlockOfChannel(*frame, Channel, inBlock);
    return block && block->Enabled();
  });
  frame->ChannelBox->SetLayoutId(LI_Packed);
  UpdateChooserTips(*frame);
  ShowNoInput(*frame, !AnyHeard(Pool->OutBlocks()));
  LearnHeardUniverses(*Pool, [frame](TDmxBlock*) {
    UpdateChooserTips(*frame);
    ShowNoInput(*frame, false);
    if (frame->ChannelBox->ShowPacked()) frame->RefreshLayout(true);
  });
  // The pool learns only while someone watches.
  TObjRef<TVelaPoolProtocol> pool(Pool);
  QObject::connect(form, &QObject::destroyed, [pool] {
    if (TVelaPoolProtocol* p = pool.Get()) StopLearningUniverses(*p);
  });
  return form;
}

}  // namespace vela
