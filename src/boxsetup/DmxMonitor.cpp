/*
 * Builds the DMX monitor from an output map, with an optional chooser bar above it. MakeDmxMonitor
 * binds the map to the pool's out area and sets the status-line hint and the packed-layout filter,
 * both built on BlockOfChannel. It also has the pool learn the universes it hears until the window
 * is destroyed. TMonitorChoice owns a one-block area for showing a single universe. A 100 ms timer
 * runs Refresh, which refills both choosers from the overview and copies the merged or per-source
 * levels into that block. ShowUniverse switches the map between that block and the pool's area,
 * and swaps the hint, the source and the caption to match.
 */
#include "boxsetup/DmxMonitor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QVBoxLayout>

#include "boxsetup/Channelmap.h"
#include "channels/VelaChanViewFrame.h"
#include "devices/UniverseOverview.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "platform/ProductVersion.h"
#include "pool/PoolUniverses.h"
#include "pool/VelaProtocol.h"

namespace vela {

namespace {

// The block and its channel that channel Channel of the frame stands for.
TDmxBlock* BlockOfChannel(TVelaChanFrame& Frame, uint16_t Channel, int& InBlock) {
  // Frame channels count from 1. When a single block is shown, the frame channel is already the
  // channel within that block.
  InBlock = Channel;
  if (TDmxBlock* shown = Frame.DisplayBlock()) return shown;
  TDmxArea* area = Frame.OwnerObject();
  // Channel 0, or a frame with no area, maps to no block.
  if (!area || Channel == 0) return nullptr;
  // Channels count across the blocks one after the other.
  int first = 1;
  // Example: with two 512-channel blocks, channel 600 is not below 1+512, so first becomes 513.
  // Then 600 < 1025, which gives channel 600-513+1 = 88 of the second block. A null block is
  // skipped without advancing first.
  for (int i = 0; i < area->Numblocks(); ++i) {
    TDmxBlock* block = area->Block(i);
    if (!block) continue;
    if (Channel < first + block->BlockSize()) {
      InBlock = Channel - first + 1;
      return block;
    }
    first += block->BlockSize();
  }
  // A channel beyond the last block maps to no block.
  return nullptr;
}

// Counted as the box list and the pool block count them: the group as stored,
// the universe from one.
QString UniverseText(const TDmxBlock& Block) {
  return QStringLiteral("group %1, universe %2").arg(Block.NetGroup()).arg(Block.NetUniverse() + 1);
}

bool AnyHeard(const TDmxArea* Area) {
  // True when any block of the area is enabled. A null area counts as nothing heard.
  for (int i = 0; Area && i < Area->Numblocks(); ++i)
    if (const TDmxBlock* block = Area->Block(i); block && block->Enabled()) return true;
  return false;
}

// What the chooser's items say when the pointer rests on them.
void UpdateChooserTips(TVelaChanFrame& Frame) {
  TDmxArea* area = Frame.OwnerObject();
  if (!area) return;
  QComboBox* chooser = Frame.ComboBox2;
  // Item 0 is the whole-area entry, and item i+1 stands for block i. The loop stops at whichever
  // runs out first, the blocks or the items.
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

// The status line over the pool's blocks.
void SetPoolChannelHint(TVelaChanFrame& Frame) {
  TVelaChanFrame* frame = &Frame;
  // The hint captures the frame's address and recomputes the block on every call, so it follows
  // blocks that are added or enabled later.
  frame->SetGetchannelHint([frame](uint16_t Channel) {
    int inBlock = 0;
    const TDmxBlock* block = BlockOfChannel(*frame, Channel, inBlock);
    if (!block) return QString::number(Channel);
    // The position is the block's 1-based index in its area, or 0 when the block has no area. The
    // const_cast is needed because SIndexof takes a non-const pointer.
    const int position = block->Area() ? block->Area()->SIndexof(const_cast<TDmxBlock*>(block)) + 1 : 0;
    if (!block->Enabled()) return QStringLiteral("Block %1 (not heard yet): channel %2").arg(position).arg(inBlock);
    return QStringLiteral("Block %1, %2: channel %3").arg(position).arg(UniverseText(*block)).arg(inBlock);
  });
}

}  // namespace

TOutputform* MakeDmxMonitor(TVelaPoolProtocol* Pool, TUniverseOverview* Overview) {
  if (!Pool || !Pool->OutBlocks()) return nullptr;
  auto* form = new TOutputform(nullptr, false, Pool->OutBlocks());
  form->setObjectName(QStringLiteral("DmxMonitor"));
  TVelaChanFrame* frame = form->TChanFrame1;
  SetPoolChannelHint(*frame);
  // The packed layout: the channels of the universes heard.
  frame->SetOnChannelInPacked([frame](uint16_t Channel) {
    int inBlock = 0;
    const TDmxBlock* block = BlockOfChannel(*frame, Channel, inBlock);
    return block && block->Enabled();
  });
  frame->ChannelBox->SetLayoutId(LI_Packed);
  UpdateChooserTips(*frame);
  // "No Input" stays up until some block of the pool's area is enabled.
  ShowNoInput(*frame, !AnyHeard(Pool->OutBlocks()));
  // The callbacks hold a TObjRef and check Get() for null before they touch the pool.
  TObjRef<TVelaPoolProtocol> pool(Pool);
  LearnHeardUniverses(*Pool, [frame, pool](TDmxBlock*) {
    // Only while the pool's blocks are shown (not one universe of the bar's).
    TVelaPoolProtocol* p = pool.Get();
    // Universes learnt while one universe is shown are ignored here. ShowUniverse refreshes the
    // tips and the "No Input" panel when the map switches back to the pool.
    if (!p || frame->OwnerObject() != p->OutBlocks()) return;
    UpdateChooserTips(*frame);
    ShowNoInput(*frame, false);
    // A newly heard universe changes which channels are packed, so only the packed layout needs a
    // rebuild.
    if (frame->ChannelBox->ShowPacked()) frame->RefreshLayout(true);
  });
  // The pool learns only while someone watches.
  QObject::connect(form, &QObject::destroyed, [pool] {
    if (TVelaPoolProtocol* p = pool.Get()) StopLearningUniverses(*p);
  });
  if (Overview) {
    // The bar is a child of the form, so Qt deletes it with the form. Inserting it at index 0 puts
    // it above the channel frame.
    auto* choice = new TMonitorChoice(*form, Pool, *Overview);
    if (auto* layout = qobject_cast<QVBoxLayout*>(form->layout())) layout->insertWidget(0, choice);
  }
  return form;
}

bool ShowMonitorUniverse(TOutputform* Monitor, const TPortUniverse& Universe) {
  // Only monitors made with an overview have a chooser bar to find.
  auto* choice = Monitor ? Monitor->findChild<TMonitorChoice*>() : nullptr;
  if (!choice) return false;
  choice->ShowUniverse(Universe);
  return true;
}

// ---------------------------------------------------------------------------
// TMonitorChoice

namespace {

// Refresh runs every 100 ms, ten times a second.
constexpr int kChoiceRefreshMs = 100;

QString SourceText(const TUniverseSourceView& Source) {
  const QString ip = QHostAddress(Source.Ip).toString();
  // Shows just the IP when the source has no name, otherwise "Name (ip)".
  return Source.Name.isEmpty() ? ip : QStringLiteral("%1 (%2)").arg(Source.Name, ip);
}

}  // namespace

TMonitorChoice::TMonitorChoice(TOutputform& Form, TVelaPoolProtocol* Pool, TUniverseOverview& Overview)
    : QWidget(&Form), fForm(Form), fPool(Pool), fOverview(Overview) {
  setObjectName(QStringLiteral("MonitorChoice"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 2);
  auto* universeLabel = new QLabel(QStringLiteral("&Universe:"), this);
  UniverseBox = new QComboBox(this);
  UniverseBox->setObjectName(QStringLiteral("UniverseBox"));
  UniverseBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  UniverseBox->setToolTip(QStringLiteral("The pool's universes heard, or one universe used, heard or watched"));
  universeLabel->setBuddy(UniverseBox);
  auto* sourceLabel = new QLabel(QStringLiteral("&Source:"), this);
  SourceBox = new QComboBox(this);
  SourceBox->setObjectName(QStringLiteral("SourceBox"));
  SourceBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  SourceBox->setToolTip(QStringLiteral("The levels merged from every source, or those one source sends"));
  sourceLabel->setBuddy(SourceBox);
  layout->addWidget(universeLabel);
  layout->addWidget(UniverseBox);
  layout->addSpacing(12);
  layout->addWidget(sourceLabel);
  layout->addWidget(SourceBox);
  layout->addStretch(1);

  // The area has no owner and this object frees it. Its one block takes the full kDmxChannels and
  // is enabled, so the map shows every channel rather than "No Input".
  fArea = TDmxArea::Create1(nullptr, TDmxAreaState{St_DmxToVelaNet}, 1);
  if (TDmxBlock* block = Block()) {
    block->SetBlockSize(kDmxChannels);
    block->SetEnabled(true);
  }
  FillUniverses();
  FillSources();
  connect(UniverseBox, &QComboBox::activated, this, &TMonitorChoice::UniverseChosen);
  connect(SourceBox, &QComboBox::activated, this, [this] {
    UpdateCaption();
    Refresh();
  });
  // The map's own caption follows its area; one universe names itself.
  fForm.TChanFrame1->OnSetFormCaption = [this] { UpdateCaption(); };
  fRefresh.setInterval(kChoiceRefreshMs);
  connect(&fRefresh, &QTimer::timeout, this, &TMonitorChoice::Refresh);
  fRefresh.start();
}

TMonitorChoice::~TMonitorChoice() {
  fRefresh.stop();
  // The map (and its frame) went before: nothing shows the block any more.
  FreeObj(fArea);
}

TDmxBlock* TMonitorChoice::Block() const { return fArea ? fArea->Block(0) : nullptr; }

void TMonitorChoice::FillUniverses() {
  QStringList addresses;
  if (fPool) addresses << QString();
  for (const TUniverseView& v : fOverview.Universes())
    if (v.Universe.Kind != TPortUniverseKind::NotMonitored) addresses << v.Universe.Address();
  // The chosen universe stays listed even when it went from the overview.
  if (fUniverse && !addresses.contains(fUniverse->Address())) addresses << fUniverse->Address();
  QStringList current;
  // The box is cleared and refilled only when the address list changes. Otherwise the 100 ms
  // refresh would rebuild it on every tick.
  for (int i = 0; i < UniverseBox->count(); ++i) current << UniverseBox->itemData(i).toString();
  if (current != addresses) {
    UniverseBox->clear();
    for (const QString& address : addresses) {
      const std::optional<TPortUniverse> u = ParseUniverseAddress(address);
      UniverseBox->addItem(u ? UniverseDisplayText(*u) : QStringLiteral("Pool: every universe heard"), address);
    }
  }
  const QString chosen = fUniverse ? fUniverse->Address() : QString();
  // indexOf returns -1 when the chosen address is not listed, for example the pool entry with no
  // pool present. std::max then selects item 0.
  UniverseBox->setCurrentIndex(std::max(0, static_cast<int>(addresses.indexOf(chosen))));
}

void TMonitorChoice::FillSources() {
  QStringList texts{QStringLiteral("Merged")};
  // The IPs run parallel to the texts. IP 0 marks "Merged" and is read back as the item data.
  std::vector<uint32_t> ips{0};
  if (fUniverse)
    for (const TUniverseSourceView& s : fOverview.View(*fUniverse).Sources) {
      texts << SourceText(s);
      ips.push_back(s.Ip);
    }
  QStringList current;
  for (int i = 0; i < SourceBox->count(); ++i) current << SourceBox->itemText(i);
  // The box is disabled while the pool is shown, because only "Merged" applies then.
  SourceBox->setEnabled(fUniverse.has_value());
  if (current == texts) return;
  // The selected source is kept across a rebuild by matching its IP. If that source is gone, the
  // selection falls back to "Merged" at index 0.
  const uint32_t chosen = SourceBox->currentData().toUInt();
  SourceBox->clear();
  int keep = 0;
  for (int i = 0; i < texts.size(); ++i) {
    SourceBox->addItem(texts[i], ips[static_cast<size_t>(i)]);
    if (ips[static_cast<size_t>(i)] == chosen) keep = i;
  }
  SourceBox->setCurrentIndex(keep);
}

void TMonitorChoice::UniverseChosen(int Index) {
  ShowUniverse(ParseUniverseAddress(UniverseBox->itemData(Index).toString()));
}

void TMonitorChoice::ShowUniverse(const std::optional<TPortUniverse>& Universe) {
  // wasPool lets a pool-to-pool choice skip rebinding the map.
  const bool wasPool = !fUniverse;
  fUniverse = Universe;
  if (!fPool && !fUniverse) return;
  TVelaChanFrame* frame = fForm.TChanFrame1;
  if (fUniverse) {
    // A newly chosen universe always starts merged.
    SourceBox->setCurrentIndex(0);
    // The hint reads fUniverse and SourceBox each time it is called, so it follows later source
    // choices without being reset.
    frame->SetGetchannelHint([this](uint16_t Channel) {
      const QString name = fUniverse ? UniverseDisplayText(*fUniverse) : QString();
      return QStringLiteral("%1, %2: channel %3").arg(name, SourceBox->currentText()).arg(Channel);
    });
    fForm.SetSource(Block());
    ShowNoInput(*frame, false);
  } else if (!wasPool) {
    SetPoolChannelHint(*frame);
    fForm.SetSource(fPool.Get()->OutBlocks());
    UpdateChooserTips(*frame);
    ShowNoInput(*frame, !AnyHeard(fPool.Get()->OutBlocks()));
  }
  FillUniverses();
  Refresh();
  UpdateCaption();
}

void TMonitorChoice::UpdateCaption() {
  if (!fUniverse) {
    fForm.UpdateCaption();
    return;
  }
  // Index 0 is "Merged"; any other index names the source.
  const QString source = SourceBox->currentIndex() > 0 ? SourceBox->currentText() : QStringLiteral("merged");
  fForm.setWindowTitle(
      QStringLiteral("From %1 (%2) to %3").arg(UniverseDisplayText(*fUniverse), source, ApplicationTitle()));
}

void TMonitorChoice::Refresh() {
  FillUniverses();
  FillSources();
  TDmxBlock* block = Block();
  // While the pool is shown there is nothing to copy, since the pool's blocks get their levels
  // elsewhere.
  if (!fUniverse || !block) return;
  const TUniverseView view = fOverview.View(*fUniverse);
  const uint32_t ip = SourceBox->currentData().toUInt();
  const TDmxOneBlock* levels = &view.Levels;
  if (SourceBox->currentIndex() > 0) {
    // A chosen source that is missing from the current view shows a value-initialised level block
    // instead of stale levels.
    static const TDmxOneBlock kSilent{};
    levels = &kSilent;
    for (const TUniverseSourceView& s : view.Sources)
      if (s.Ip == ip) levels = &s.Levels;
  }
  int index = 0;
  block->CopyFromBuf(*levels, index);
}

}  // namespace vela
