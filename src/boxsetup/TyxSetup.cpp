#include "boxsetup/TyxSetup.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "boxsetup/ComLed.h"
#include "boxsetup/SetIp.h"
#include "boxsetup/TyxPortFrm.h"
#include "browser/VelaControls.h"
#include "browser/VelaEdit.h"
#include "framework/SConstants.h"
#include "framework/VelaMessComp.h"
#include "tyx/TyxBox.h"

namespace vela {

namespace {

struct TCounting {
  explicit TCounting(int& c) : count(c) { ++count; }
  ~TCounting() { --count; }
  int& count;
};

}  // namespace

TTyxFrame::TTyxFrame(QWidget* Parent) : QFrame(Parent) {
  setObjectName(QStringLiteral("TyxFrame"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  outer->setSpacing(4);

  Panel1 = new QWidget(this);
  auto* panel = new QVBoxLayout(Panel1);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->setSpacing(3);

  auto* top = new QHBoxLayout;
  ComLed1 = new TComLed(Panel1);
  ComLed1->setAccessibleName(QStringLiteral("Activity"));
  ComLed1->setToolTip(QStringLiteral("Blinks while the box reports"));
  Label2 = new QLabel(QStringLiteral("TYX2"), Panel1);
  QFont caption = Label2->font();
  caption.setPixelSize(24);
  caption.setBold(true);
  Label2->setFont(caption);
  Label4 = new QLabel(QStringLiteral("FirmWare"), Panel1);
  top->addWidget(ComLed1);
  top->addWidget(Label2);
  top->addStretch(1);
  top->addWidget(Label4, 0, Qt::AlignBottom);
  panel->addLayout(top);

  auto* state = new QHBoxLayout;
  Status = new QLabel(Panel1);
  Status->setAccessibleName(QStringLiteral("Box state"));
  IP = new TVelaControl(Panel1);
  IP->SetMode(Mode_Button);
  IP->SetEditAllowed(false);
  IP->SetListenData(false);
  IP->SetAlignment(taRightJustify);
  IP->SetBorderStyle(bsSingle);
  IP->SetColorRole(QPalette::Button);
  IP->SetMarginHorizontal(5);
  IP->setMinimumSize(IP->fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255")) + 14,
                     IP->fontMetrics().height() + 8);
  IP->setCursor(Qt::PointingHandCursor);
  IP->setToolTip(QStringLiteral("The box's current IP address; click to change its IP settings"));
  IP->setAccessibleName(QStringLiteral("IP address"));
  IP->OnGetFF = [this](QObject*, TSFieldKind, uint8_t) { return fMyBox ? fMyBox->IpStr() : QString(); };
  IP->onclick = [this](QObject*) { IPclick(); };
  IP->OnDoubleClick = [this](QObject*) { IPclick(); };
  SetIp = new QPushButton(QStringLiteral("Set IP\u2026"), Panel1);
  SetIp->setToolTip(QStringLiteral("The box's default address, mask and DHCP setting (the box restarts with them)"));
  state->addWidget(Status);
  state->addStretch(1);
  state->addWidget(IP);
  state->addWidget(SetIp);
  panel->addLayout(state);

  auto* actions = new QHBoxLayout;
  Identify = new QPushButton(QStringLiteral("Identify"), Panel1);
  Identify->setToolTip(QStringLiteral("Flash all Leds"));
  LedsOn = new QCheckBox(QStringLiteral("LED"), Panel1);
  CheckBox1 = new QCheckBox(QStringLiteral("Disable Web administration"), Panel1);
  actions->addWidget(Identify);
  actions->addWidget(LedsOn);
  actions->addWidget(CheckBox1);
  actions->addStretch(1);
  panel->addLayout(actions);

  auto* notes = new QHBoxLayout;
  Predefined = new QLabel(QStringLiteral("Predefined box"), Panel1);
  QFont bold = Predefined->font();
  bold.setBold(true);
  Predefined->setFont(bold);
  Predefined->setToolTip(QStringLiteral("Entered by hand and reached at its own address"));
  DEBUG = new QLabel(QStringLiteral("DEBUG"), Panel1);
  notes->addWidget(Predefined);
  notes->addWidget(DEBUG);
  notes->addStretch(1);
  panel->addLayout(notes);

  Label1 = new QLabel(QStringLiteral("Name"), Panel1);
  BoxName = new TVelaEdit(Panel1);
  BoxName->SetFieldKind(FK_Text);
  BoxName->SetFieldId(TYF_Name);
  BoxName->SetMyLabel(Label1);
  Label1->setBuddy(BoxName);
  panel->addWidget(Label1);
  panel->addWidget(BoxName);
  outer->addWidget(Panel1);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fPorts = new QWidget;
  TyxPortFrame1 = new TTyxPortFrame(fPorts);
  TyxPortFrame1->setObjectName(QStringLiteral("TyxPortFrame1"));
  TyxPortFrame1->move(5, 1);
  TyxPortFrame1->installEventFilter(this);
  ScrollBox1->setWidget(fPorts);
  outer->addWidget(ScrollBox1, 1);

  VelaMess1 = new TVelaMess(this);
  VelaMess1->SetOnDataChanged([this](uint32_t m, TVelaObject* o) { VelaMess1DataChanged(m, o); });
  VelaMess1->SetOnGeneralMessage([this](uint32_t m, TVelaObject* o) { BoxGeneralMessage(m, o); });
  VelaMess1->SetOnSobjStatusChanged([this](uint32_t m, TVelaObject* o) { BoxStatusChanged(m, o); });
  VelaMess1->SetOnSobjToBeDeleted([this](uint32_t m, TVelaObject* o) { ObjectToBeDeleted(m, o); });
  VelaMess1->SetOnSetNewObject([this](uint32_t, TVelaObject* o) { BoxReplaced(o); });

  connect(SetIp, &QPushButton::clicked, this, [this] { IPclick(); });
  connect(Identify, &QPushButton::clicked, this, [this] { IdentifyClick(); });
  connect(LedsOn, &QCheckBox::clicked, this, [this] { LedsOnClick(); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });

  BuildPortFrames();
  ShowState();
}

TTyxFrame::~TTyxFrame() {
  // The controls let go of the box before they go, one by one.
  fMyBox = nullptr;
  VelaMess1->SetMyObject(nullptr);
}

std::vector<TTyxPortFrame*> TTyxFrame::PortFrames() const {
  std::vector<TTyxPortFrame*> frames;
  for (QObject* child : fPorts->children())
    if (auto* frame = qobject_cast<TTyxPortFrame*>(child)) frames.push_back(frame);
  std::sort(frames.begin(), frames.end(),
            [](const TTyxPortFrame* a, const TTyxPortFrame* b) { return a->Port() < b->Port(); });
  return frames;
}

QSize TTyxFrame::sizeHint() const {
  // The header and the first ports' frames whole (up to three, at least two
  // as tall as they can get), so that the window opens without a frame cut.
  QSize hint = QFrame::sizeHint();
  const std::vector<TTyxPortFrame*> frames = PortFrames();
  const size_t shown = std::min<size_t>(frames.size(), 3);
  int portsHeight = 0;
  for (size_t i = 0; i < shown; ++i) portsHeight += frames[i]->height();
  const int tallestTwo = std::min<int>(int(frames.size()), 2) * TyxPortFrame1->TallestHeight();
  const QMargins margins = layout()->contentsMargins();
  hint.setHeight(margins.top() + Panel1->sizeHint().height() + layout()->spacing() + 2 * ScrollBox1->frameWidth() +
                 2 * TyxPortFrame1->y() + std::max(portsHeight, tallestTwo) + margins.bottom());
  return hint;
}

void TTyxFrame::SetMyBox(TTyxBox* Box) {
  if (Box == fMyBox) return;
  fMyBox = Box;
  BoxName->SetMyObject(Box);
  VelaMess1->SetMyObject(Box);
  DEBUG->setVisible(!Box);
  ComLed1->SetLit(false);
  BuildPortFrames();
  Panel1->setEnabled(Box != nullptr);
  ScrollBox1->setEnabled(Box != nullptr);
  UpdateFromBox();
}

void TTyxFrame::BuildPortFrames() {
  // The further ports' frames go; the first port's frame stays.
  for (TTyxPortFrame* frame : PortFrames())
    if (frame != TyxPortFrame1) delete frame;
  TyxPortFrame1->SetMyBox(fMyBox);
  TyxPortFrame1->SetPort(0);
  const int ports = fMyBox ? fMyBox->NumPorts() : 1;
  for (int i = 1; i < ports; ++i) {
    auto* frame = new TTyxPortFrame(fPorts);
    frame->SetMyBox(fMyBox);
    frame->SetPort(static_cast<uint8_t>(i));
    frame->setObjectName(QStringLiteral("PF") + QString::number(i));
    frame->installEventFilter(this);
    frame->show();
  }
  StackPortFrames();
  ScrollBox1->setMinimumWidth(fPorts->width() + ScrollBox1->verticalScrollBar()->sizeHint().width() +
                              2 * ScrollBox1->frameWidth());
  // At least one port frame in sight, whatever its mode.
  ScrollBox1->setMinimumHeight(TyxPortFrame1->TallestHeight() + 2 * ScrollBox1->frameWidth() + 2);
}

void TTyxFrame::StackPortFrames() {
  // One below the other in port order, each as tall as its mode needs.
  int y = TyxPortFrame1->y();
  for (TTyxPortFrame* frame : PortFrames()) {
    frame->move(TyxPortFrame1->x(), y);
    y += frame->height();
  }
  fPorts->resize(TyxPortFrame1->x() * 2 + TyxPortFrame1->width(), y + TyxPortFrame1->y());
}

bool TTyxFrame::eventFilter(QObject* Watched, QEvent* Event) {
  // A port frame whose mode changed its height moves the frames below it.
  if (Event->type() == QEvent::Resize && qobject_cast<TTyxPortFrame*>(Watched)) StackPortFrames();
  return QFrame::eventFilter(Watched, Event);
}

void TTyxFrame::UpdateFromBox() {
  {
    TCounting updating(fInternalUpdating);
    if (fMyBox) {
      try {
        IP->UpdateData();
        Label4->setText(QStringLiteral("Firmware ") + fMyBox->VersionStr());
        DEBUG->setText(QString::number(fMyBox->Debug1()));
        LedsOn->setChecked(fMyBox->LedsLevel() != 0);
        CheckBox1->setChecked(fMyBox->WebDisabled());
        Predefined->setVisible(fMyBox->WanBox());
        Label2->setText(fMyBox->KindText());
        // A window that holds this frame alone is named after the box.
        setWindowTitle(fMyBox->GetNodetext());
        if (QWidget* parent = parentWidget(); parent && parent->isWindow()) parent->setWindowTitle(windowTitle());
      } catch (...) {
        // A box that fails to answer leaves the rest of the controls as they were.
      }
    } else {
      IP->UpdateData();
      Predefined->hide();
    }
    ShowState();
  }
  for (TTyxPortFrame* frame : PortFrames()) frame->UpDateData();
  StackPortFrames();
}

void TTyxFrame::ShowState() {
  if (!fMyBox) {
    Status->setText(QStringLiteral("No box"));
    Status->setEnabled(false);
    ComLed1->SetLit(false);
    return;
  }
  Status->setText(fMyBox->StatusText());
  Status->setEnabled(fMyBox->Alive());
  // A box that is not alive shows no activity.
  if (!fMyBox->Alive()) ComLed1->SetLit(false);
}

// ---------------------------------------------------------------------------
// Messages of the object message component

void TTyxFrame::VelaMess1DataChanged(uint32_t, TVelaObject* RefPtr) {
  if (fMyBox && RefPtr && (RefPtr == fMyBox || RefPtr->HasOwner(fMyBox))) UpdateFromBox();
}

void TTyxFrame::BoxGeneralMessage(uint32_t Amess, TVelaObject*) {
  if (Amess != SOM_Activity || !fMyBox) return;
  // One change per activity message (the heartbeat of every alive check):
  // the LED blinks while the box is alive and stays dark while it is not.
  if (ComLed1->Lit()) {
    ComLed1->SetLit(false);
    return;
  }
  if (fMyBox->Alive()) ComLed1->SetLit(true);
}

void TTyxFrame::BoxStatusChanged(uint32_t, TVelaObject* RefPtr) {
  if (fMyBox && RefPtr == fMyBox) ShowState();
}

void TTyxFrame::ObjectToBeDeleted(uint32_t, TVelaObject* RefPtr) {
  // The box, or an owner that takes it along.
  if (!fMyBox || !RefPtr || (RefPtr != fMyBox && !fMyBox->HasOwner(RefPtr))) return;
  SetMyBox(nullptr);
  if (OnBoxGone) OnBoxGone(this);
}

void TTyxFrame::BoxReplaced(TVelaObject* Replacement) {
  // The component follows the replacement; the frame does when it is a box.
  auto* box =
      Replacement && Replacement->InheritsFrom(TTyxBox::StaticClass()) ? static_cast<TTyxBox*>(Replacement) : nullptr;
  SetMyBox(box);
  if (!box && OnBoxGone) OnBoxGone(this);
}

// ---------------------------------------------------------------------------
// Operator actions

void TTyxFrame::LedsOnClick() {
  if (!Accepting()) return;
  // The box model sends the LED command when the level changes.
  fMyBox->SetLedsLevel(LedsOn->isChecked() ? 255 : 0);
  UpdateFromBox();
}

void TTyxFrame::CheckBox1Click() {
  if (!Accepting()) return;
  // Sent at once; the tick follows the box's next report.
  fMyBox->SetWebDisabled(CheckBox1->isChecked());
  UpdateFromBox();
}

void TTyxFrame::IdentifyClick() {
  if (fMyBox) fMyBox->Identify();
}

void TTyxFrame::IPclick() {
  // The click and the double click of one gesture open one dialog.
  if (!fMyBox || fInIpDialog) return;
  fInIpDialog = true;
  // The frame (and the dialog it owns) may go while the dialog runs.
  const QPointer<TTyxFrame> self(this);
  QPointer<TSetIpCheck> dialog = new TSetIpCheck(this);
  dialog->SetIp(Ipv4Text(fMyBox->DefaultIp()));
  dialog->SetMask(Ipv4Text(fMyBox->DefaultMask()));
  dialog->SetDhcpSetting(fMyBox->UseDHCP());
  const int result = dialog->exec();
  if (!self) return;
  fInIpDialog = false;
  if (!dialog) return;
  if (result == QDialog::Accepted && fMyBox) fMyBox->SetDefault(dialog->Ip(), dialog->Mask(), dialog->DhcpSetting());
  delete dialog.data();
}

}  // namespace vela
