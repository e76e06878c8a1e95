/*
 * Builds the output map windows and keeps track of them. The constructor lays out a channel view
 * frame, binds it to a source and locks it to output-only. SetSource decides whether the frame
 * shows a whole area or a single block, and UpdateCaption builds the title from the shown area.
 * The OutputMap hook reuses a block's open window, which it finds with FindOutputForm.
 * FindOutputForm scans the top-level widgets and skips windows that closeEvent has marked closed.
 * CloseOutputForms closes them all.
 */
#include "boxsetup/Channelmap.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

#include "browser/ObjectDragData.h"
#include "channels/VelaChanViewFrame.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "framework/Drag.h"
#include "framework/FrameworkHooks.h"
#include "platform/ProductVersion.h"

namespace vela {

namespace {
bool IsDmxBlock(const TVelaObject* Obj) { return Obj && Obj->InheritsFrom(TDmxBlock::StaticClass()); }
bool IsDmxArea(const TVelaObject* Obj) { return Obj && Obj->InheritsFrom(TDmxArea::StaticClass()); }
}  // namespace

// The owner argument is ignored and the widget gets no parent, so it is always a top-level window.
// FindOutputForm and CloseOutputForms depend on this when they scan the top-level widgets.
TOutputform::TOutputform(QObject*, bool AsOutput, TVelaObject* ASource) : QWidget(nullptr), fAsOutput(AsOutput) {
  setObjectName(QStringLiteral("Outputform"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(846, 548);
  QFont small = font();
  small.setPixelSize(11);
  setFont(small);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  TChanFrame1 = new TVelaChanFrame(this);
  TChanFrame1->setObjectName(QStringLiteral("TChanFrame1"));
  layout->addWidget(TChanFrame1);
  // This runs before OnSetFormCaption is set, so the first caption comes from the UpdateCaption
  // call inside SetSource.
  SetSource(ASource);
  // Monitoring only, and the operator cannot switch to editing.
  TChanFrame1->SetOutputOnly(true);
  TChanFrame1->EditCombo->setEnabled(false);
  TChanFrame1->OnSetFormCaption = [this] { UpdateCaption(); };
  TChanFrame1->ChannelBox->setAcceptDrops(true);
  TChanFrame1->ChannelBox->installEventFilter(this);
  if (Outbuf) TChanFrame1->SetField(std::span<uint8_t>(Outbuf, FBufsize));
  // Escape closes the map as it closes a tool window, whichever control has
  // the keyboard (the channel view takes every key it is given).
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // WidgetWithChildrenShortcut lets the shortcut fire while any child control has focus, including
  // the channel view.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] {
    if (isWindow()) {
      close();
      return;
    }
    // Hosted in a tool window: the host decides, as for its other content.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The synthetic key press goes to the top-level window, so the host handles Escape exactly as
    // if the key had reached it directly.
    QApplication::sendEvent(window(), &key);
  });
}

TOutputform::~TOutputform() {
  // The callback captures this. The frame is a child widget and is destroyed only after this body
  // runs, so the callback is cleared first.
  if (TChanFrame1) TChanFrame1->OnSetFormCaption = nullptr;
}

void TOutputform::SetSource(TVelaObject* Value) {
  // FSource is recorded only after the frame has accepted the object. An object of any other type
  // leaves Source() at the last accepted object.
  if (!Value || FSource.Is(Value)) return;
  if (IsDmxArea(Value))
    TChanFrame1->SetOwnerObject(static_cast<TDmxArea*>(Value));
  else if (IsDmxBlock(Value))
    TChanFrame1->SetDisplayBlock(static_cast<TDmxBlock*>(Value));
  else
    return;
  UpdateCaption();
  FSource.Set(Value);
}

void TOutputform::SetBufsize(uint16_t Value) {
  FBufsize = Value;
  TChanFrame1->SetMaxChan(Value);
  TChanFrame1->NoinputPanel->setVisible(Value == 0);
  TChanFrame1->ChannelBox->setVisible(Value != 0);
}

void TOutputform::UpdateCaption() {
  TDmxArea* area = TChanFrame1->OwnerObject();
  QString name;
  // Walks up the owner chain until it finds a non-empty name. For example, an unnamed area owned
  // by a named device takes the device's name. With no area, the name stays empty.
  for (TVelaObject* o = area; o && name.isEmpty(); o = o->SOwner()) name = o->NameIfName();
  const QString title = ApplicationTitle();
  // Only data that comes from the device and goes to the network reads
  // "from the device".
  if (area && area->AreaState() == TDmxAreaState{St_DmxToVelaNet})
    setWindowTitle(QStringLiteral("From ") + name + QStringLiteral(" to ") + title);
  else
    setWindowTitle(QStringLiteral("From ") + title + QStringLiteral(" to ") + name);
}

TOutputform* TOutputform::FindOutputForm(TVelaObject* Block) {
  if (!Block) return nullptr;
  // WA_DeleteOnClose defers deletion, so a closed window can still be listed here. fClosed skips
  // it, and the hook then opens a fresh window instead of raising one that is about to be freed.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TOutputform*>(w); form && !form->fClosed && form->Source() == Block) return form;
  return nullptr;
}

void TOutputform::closeEvent(QCloseEvent* Event) {
  QWidget::closeEvent(Event);
  // Only an accepted close marks the window closed. A rejected one stays findable.
  if (Event->isAccepted()) fClosed = true;
}

bool TOutputform::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched != TChanFrame1->ChannelBox) return QWidget::eventFilter(Watched, Event);
  switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(Event);
      const TSDrag* source = TObjectDragData::SourceOf(drag->mimeData());
      if (source && IsDmxBlock(source->DragObj()))
        drag->acceptProposedAction();
      else
        drag->ignore();
      // Returning true keeps drag and drop events away from the channel box's own handlers.
      return true;
    }
    case QEvent::Drop:
      // Taken, and nothing more.
      static_cast<QDropEvent*>(Event)->acceptProposedAction();
      return true;
    default: return QWidget::eventFilter(Watched, Event);
  }
}

void InstallOutputMapHook() {
  FrameworkHooks().OutputMap = [](TVelaObject* Source, QObject*, bool AsOutput) -> QObject* {
    // Any source that is neither a DMX area nor a DMX block gets null and no window.
    if (!IsDmxArea(Source) && !IsDmxBlock(Source)) return nullptr;
    // Only a block reuses an open window. An area always gets a new one, so two windows may show
    // the same area.
    if (IsDmxBlock(Source))
      if (TOutputform* open = TOutputform::FindOutputForm(Source)) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
      }
    // qApp is passed as the owner, but the constructor gives the form no parent. The form frees
    // itself on close.
    auto* form = new TOutputform(qApp, AsOutput, Source);
    form->show();
    return form;
  };
}

void UninstallOutputMapHook() { FrameworkHooks().OutputMap = nullptr; }

void CloseOutputForms() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TOutputform*>(w)) form->close();
}

}  // namespace vela
