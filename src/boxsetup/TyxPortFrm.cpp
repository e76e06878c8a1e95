#include "boxsetup/TyxPortFrm.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "boxsetup/UnicastForm.h"
#include "browser/VelaControls.h"
#include "browser/VelaEdit.h"
#include "tyx/TyxBox.h"

namespace vela {

namespace {

// The up-downs show at most this position.
constexpr int kMaxShownPosition = 32767;

// Raises a counter for a scope.
struct TCounting {
  explicit TCounting(int& c) : count(c) { ++count; }
  ~TCounting() { --count; }
  int& count;
};

bool OneOf(int Value, std::initializer_list<int> Values) {
  return std::find(Values.begin(), Values.end(), Value) != Values.end();
}

bool DroppedDown(const QComboBox* List) { return List->view() && List->view()->isVisible(); }

// The captions the two number fields take by protocol.
const QStringList kGroupCaptions = {QStringLiteral("SubNet"),   QStringLiteral("Group"),
                                    QStringLiteral("VC"),       QStringLiteral("Logical Net"),
                                    QStringLiteral("Slot/512"), QStringLiteral("Hydra Net#")};
const QStringList kUniverseCaptions = {QStringLiteral("Universe"), QStringLiteral("Port"), QStringLiteral("Offset")};

// A caption, a read-only edit and the up-down that steps it, side by side.
// The caption is as wide as the widest it can take.
QWidget* NumberPanel(QWidget* Parent, const QStringList& Captions, QLabel*& Label, TsaEdit*& Edit, TUpDown*& UpDown) {
  auto* panel = new QWidget(Parent);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  Label = new QLabel(Captions.front(), panel);
  Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  int width = 0;
  for (const QString& caption : Captions) width = std::max(width, Label->fontMetrics().horizontalAdvance(caption));
  Label->setMinimumWidth(width + 2);
  Edit = new TsaEdit(panel);
  Edit->setReadOnly(true);
  Edit->setAlignment(Qt::AlignRight);
  Edit->setFixedWidth(Edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 10);
  UpDown = new TUpDown(panel);
  UpDown->setFixedHeight(Edit->sizeHint().height());
  UpDown->SetAssociate(Edit);
  Label->setBuddy(Edit);
  row->addWidget(Label, 1);
  row->addWidget(Edit);
  row->addWidget(UpDown);
  return panel;
}

// Items sorted by name, each carrying its protocol; names with "*" are shown
// (a port may run such a protocol) but cannot be chosen.
void FillSorted(QComboBox* List, std::vector<std::pair<QString, int>> Items) {
  std::sort(Items.begin(), Items.end(),
            [](const auto& a, const auto& b) { return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0; });
  for (const auto& [name, protocol] : Items) {
    List->addItem(name, protocol);
    if (!name.contains(QLatin1Char('*'))) continue;
    if (auto* model = qobject_cast<QStandardItemModel*>(List->model()))
      model->item(List->count() - 1)->setEnabled(false);
  }
}

}  // namespace

TTyxPortFrame::TTyxPortFrame(QWidget* Parent) : QFrame(Parent) {
  setObjectName(QStringLiteral("TyxPortFrame"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  GroupBox1 = new QGroupBox(QStringLiteral("Port 1"), this);
  outer->addWidget(GroupBox1);
  auto* port = new QVBoxLayout(GroupBox1);
  port->setContentsMargins(6, 4, 6, 6);
  port->setSpacing(4);

  auto* modeRow = new QHBoxLayout;
  Label8 = new QLabel(QStringLiteral("Mode"), GroupBox1);
  PM1 = new QComboBox(GroupBox1);
  PM1->addItems({QStringLiteral("Disabled"), QStringLiteral("DMX Out"), QStringLiteral("DMX In"),
                 QStringLiteral("MIDI Out"), QStringLiteral("MIDI In"), QStringLiteral("Ethernet In")});
  Label8->setBuddy(PM1);
  modeRow->addWidget(Label8);
  modeRow->addWidget(PM1, 1);
  port->addLayout(modeRow);

  // The output and the input group take the same place; the mode shows one.
  auto* place = new QGridLayout;
  port->addLayout(place);
  port->addStretch(1);

  DMXOut1 = new QGroupBox(QStringLiteral("DMX Output Source:"), GroupBox1);
  auto* out = new QVBoxLayout(DMXOut1);
  out->setContentsMargins(6, 4, 6, 6);
  ComboBox1 = new QComboBox(DMXOut1);
  ComboBox1->setAccessibleName(QStringLiteral("Output source protocol"));
  out->addWidget(ComboBox1);
  ArtSetup1 = new QGroupBox(QStringLiteral("Art-Net Setup"), DMXOut1);
  auto* setup = new QHBoxLayout(ArtSetup1);
  setup->setContentsMargins(4, 2, 4, 4);
  SubNetFrame1 = NumberPanel(ArtSetup1, kGroupCaptions, SubLabel1, Edit1, Subnet1);
  DMXOutU1 = NumberPanel(ArtSetup1, kUniverseCaptions, Ulabel1, Edit2, Universe1);
  setup->addWidget(SubNetFrame1);
  setup->addWidget(DMXOutU1);
  setup->addStretch(1);
  out->addWidget(ArtSetup1);
  Patch1Button = new QPushButton(QStringLiteral("Edit patch"), DMXOut1);
  Patch1Button->setEnabled(false);
  Patch1Button->setToolTip(QStringLiteral("The patch of this port cannot be edited here."));
  Patch1Button->hide();
  out->addWidget(Patch1Button, 0, Qt::AlignLeft);
  place->addWidget(DMXOut1, 0, 0);

  DMXIn1 = new QGroupBox(QStringLiteral("Distribute as"), GroupBox1);
  auto* in = new QGridLayout(DMXIn1);
  in->setContentsMargins(6, 4, 6, 6);
  in->setVerticalSpacing(4);
  OutProto1 = new QComboBox(DMXIn1);
  OutProto1->setAccessibleName(QStringLiteral("Distribution protocol"));
  T1 = new QCheckBox(QStringLiteral("Termination"), DMXIn1);
  in->addWidget(OutProto1, 0, 0);
  in->addWidget(T1, 0, 1);
  auto* numbers = new QHBoxLayout;
  DMXInG1 = NumberPanel(DMXIn1, kGroupCaptions, OutGroup1, Edit6, InG1);
  DMXInU1 = NumberPanel(DMXIn1, kUniverseCaptions, OutUniverse1, Edit5, InU1);
  numbers->addWidget(DMXInG1);
  numbers->addWidget(DMXInU1);
  numbers->addStretch(1);
  in->addLayout(numbers, 1, 0, 1, 2);
  DMXPoolProps = new QFrame(DMXIn1);
  DMXPoolProps->setFrameShape(QFrame::StyledPanel);
  DMXPoolProps->setFrameShadow(QFrame::Sunken);
  auto* pool = new QHBoxLayout(DMXPoolProps);
  pool->setContentsMargins(4, 2, 4, 2);
  UnicastCheck = new QCheckBox(QStringLiteral("Unicast"), DMXPoolProps);
  UnicastIp = new TVelaControl(DMXPoolProps);
  UnicastIp->SetAlignment(taCenter);
  UnicastIp->SetBorderStyle(bsSingle);
  UnicastIp->SetColorRole(QPalette::Button);
  UnicastIp->setMinimumSize(UnicastIp->fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255")) + 12,
                            UnicastCheck->sizeHint().height() + 4);
  UnicastIp->setCursor(Qt::PointingHandCursor);
  UnicastIp->setToolTip(QStringLiteral("Click to choose multicast or unicast distribution"));
  UnicastIp->setAccessibleName(QStringLiteral("Distribution address"));
  UnicastIp->OnGetFF = [this](QObject*, TSFieldKind, uint8_t) { return fUnicastText; };
  UnicastIp->onclick = [this](QObject*) { UnicastIpclick(); };
  pool->addWidget(UnicastCheck);
  pool->addWidget(UnicastIp, 1);
  in->addWidget(DMXPoolProps, 2, 0, 1, 2);
  place->addWidget(DMXIn1, 0, 0);

  connect(PM1, &QComboBox::activated, this, [this] { PM1Change(); });
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(ComboBox1); });
  connect(OutProto1, &QComboBox::activated, this, [this] { ComboBox1Change(OutProto1); });
  connect(T1, &QCheckBox::clicked, this, [this] { T1Click(); });
  connect(UnicastCheck, &QCheckBox::clicked, this, [this] { UnicastCheckClick(); });
  Subnet1->OnChangingEx = [this](QObject*, int v, TUpDownDirection) { return SubnetChanging(Subnet1, v); };
  InG1->OnChangingEx = [this](QObject*, int v, TUpDownDirection) { return SubnetChanging(InG1, v); };
  Universe1->OnChangingEx = [this](QObject*, int v, TUpDownDirection) { return UniverseChanging(Universe1, v); };
  InU1->OnChangingEx = [this](QObject*, int v, TUpDownDirection) { return UniverseChanging(InU1, v); };
  for (TUpDown* u : {Subnet1, InG1}) u->SetMax(15);
  for (TUpDown* u : {Universe1, InU1}) {
    u->SetMin(1);
    u->SetMax(16);
    u->SetPosition(1);
  }

  FixSize();
  // Until a port is shown only the mode list is there.
  DMXOut1->hide();
  DMXIn1->hide();
  FitHeight();
}

void TTyxPortFrame::FixSize() {
  // The width fits every mode, so that the frames of a box form one column:
  // measured with each group alone, with everything inside them shown.
  QSize size;
  for (QGroupBox* shown : {DMXOut1, DMXIn1}) {
    DMXOut1->setVisible(shown == DMXOut1);
    DMXIn1->setVisible(shown == DMXIn1);
    for (QLayout* l : {GroupBox1->layout(), DMXOut1->layout(), DMXIn1->layout(), layout()}) l->invalidate();
    size = size.expandedTo(sizeHint());
  }
  fTallest = size.height();
  setFixedWidth(size.width());
}

void TTyxPortFrame::FitHeight() {
  // As tall as what the port's mode shows: a MIDI port's frame is its mode list.
  // Every layout and every group down to the innermost row forgets what it
  // measured before (the layouts keep their items' sizes until told).
  for (QWidget* part : findChildren<QWidget*>()) part->updateGeometry();
  for (QLayout* l : findChildren<QLayout*>()) l->invalidate();
  layout()->invalidate();
  setFixedHeight(sizeHint().height());
}

void TTyxPortFrame::SetMyBox(TTyxBox* Box) {
  const bool changed = fMyBox && Box != fMyBox;
  fMyBox = Box;
  FillProtocolLists();
  if (changed) UpDateData();
}

void TTyxPortFrame::FillProtocolLists() {
  TCounting updating(fInternalUpdating);
  OutProto1->clear();
  ComboBox1->clear();
  if (!fMyBox) return;
  std::vector<std::pair<QString, int>> outputs;
  for (int i = 0; !TTyxBox::GetEProtocolName(true, i).isEmpty(); ++i)
    outputs.emplace_back(TTyxBox::GetEProtocolName(true, i), i);
  FillSorted(ComboBox1, outputs);
  std::vector<std::pair<QString, int>> inputs;
  for (int j = 0; !TTyxBox::GetEProtocolName(false, j).isEmpty(); ++j)
    if (TTyxBox::GetEProtocolName(false, j) != QStringLiteral("*"))
      inputs.emplace_back(TTyxBox::GetEProtocolName(false, j), j);
  FillSorted(OutProto1, inputs);
}

void TTyxPortFrame::SetPort(uint8_t Port) {
  fPort = Port;
  setProperty("tag", Port);
  GroupBox1->setTitle(QStringLiteral("Port ") + QString::number(Port + 1));
  UpDateData();
}

void TTyxPortFrame::SelectProtocolItem(QComboBox* List) {
  // The operator's highlighted item stays while the list is open.
  if (DroppedDown(List)) return;
  const int prot = fMyBox->PortProtocol(fPort) & 127;
  int index = List->findData(prot);
  if (index < 0) index = List->findData(0);
  List->setCurrentIndex(index);
}

void TTyxPortFrame::SetGroupCaption(QLabel* Label) {
  fSubInc = 0;
  switch (fMyBox->PortProtocol(fPort) & 127) {
    case tyxp_VelaPool:
    case tyxp_VelaIpx: Label->setText(QStringLiteral("Group")); break;
    case tyxp_Compulite:
      Label->setText(QStringLiteral("VC"));
      fSubInc = 1;
      break;
    case tyxp_AvabIpx:
      Label->setText(fMyBox->PortMode(fPort) == P_Dmx_Out ? QStringLiteral("Logical Net") : QStringLiteral("Group"));
      break;
    case tyxp_ShowNet: Label->setText(QStringLiteral("Slot/512")); break;
    case tyxp_Hydra: Label->setText(QStringLiteral("Hydra Net#")); break;
    default: Label->setText(QStringLiteral("SubNet")); break;
  }
}

void TTyxPortFrame::SetUniverseCaption(QLabel* Label) {
  switch (fMyBox->PortProtocol(fPort)) {
    case tyxp_Compulite: Label->setText(QStringLiteral("Port")); break;
    case tyxp_ShowNet: Label->setText(QStringLiteral("Offset")); break;
    default: Label->setText(QStringLiteral("Universe")); break;
  }
}

void TTyxPortFrame::ShowNumbers(TUpDown* Group, TUpDown* Universe, int Protocol) {
  const auto prot = static_cast<TTyxProts>(Protocol);
  Group->SetMin(fSubInc);
  Group->SetMax(std::min(fMyBox->MaxSubNet(fPort, prot) + fSubInc, kMaxShownPosition));
  // The limit is a 16-bit number; the universe shows from one.
  const int universeLimit = static_cast<uint16_t>(fMyBox->MaxUniverse(fPort, prot));
  Universe->SetMax(std::min(universeLimit + 1, kMaxShownPosition));
  Universe->SetPosition(fMyBox->PortUniverse(fPort) + 1);
  Group->SetPosition(fMyBox->PortSubNet(fPort) + fSubInc);
}

void TTyxPortFrame::ShowUniverseTip(QWidget* Panel, int Protocol) {
  // Art-Net counts its universe from 0, while the frame shows it from 1 (the
  // box list shows the number as sent): the tip names both.
  QString tip;
  if (Protocol == tyxp_ArtNet) {
    const int universe = fMyBox->PortUniverse(fPort);
    tip = QStringLiteral("Universe %1 \u2014 sent as %2\n%3")
              .arg(universe + 1)
              .arg(universe)
              .arg(ArtNetUniverseHint(fMyBox->PortSubNet(fPort), universe));
  }
  Panel->setToolTip(tip);
  for (QWidget* part : Panel->findChildren<QWidget*>()) part->setToolTip(tip);
}

void TTyxPortFrame::UpDateData() {
  TCounting updating(fInternalUpdating);
  if (!fMyBox) return;
  try {
    SelectProtocolItem(ComboBox1);
    SelectProtocolItem(OutProto1);
    const int prot = fMyBox->PortProtocol(fPort);
    const TEboxPortMode mode = fMyBox->PortMode(fPort);
    const bool input = mode == P_Dmx_In || mode == P_DmxFromEther;

    ArtSetup1->setVisible(OneOf(prot, {1, 2, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15}));
    QString name = TTyxBox::GetEProtocolName(true, prot);
    name.remove(QLatin1Char('*'));
    ArtSetup1->setTitle(name.trimmed() + QStringLiteral(" Setup"));
    const bool hasGroup = OneOf(prot, {2, 4, 6, 7, 9, 10, 13});
    SubNetFrame1->setVisible(hasGroup);
    DMXInG1->setVisible(hasGroup);
    Patch1Button->setVisible(prot == tyxp_Patched1);
    if (!DroppedDown(PM1)) PM1->setCurrentIndex(mode);
    T1->setVisible(input);
    T1->setChecked(fMyBox->PortTermination(fPort) != 0);
    DMXOut1->setVisible(mode == P_Dmx_Out);
    DMXIn1->setVisible(input);

    if (!DMXOut1->isHidden() && !ArtSetup1->isHidden()) {
      SetGroupCaption(SubLabel1);
      ShowNumbers(Subnet1, Universe1, prot);
      ShowUniverseTip(DMXOutU1, prot);
      SetUniverseCaption(Ulabel1);
      DMXOutU1->setVisible(prot != tyxp_Compulite);
    }
    if (!DMXIn1->isHidden()) {
      SetGroupCaption(OutGroup1);
      SetUniverseCaption(OutUniverse1);
      ShowNumbers(InG1, InU1, prot);
      ShowUniverseTip(DMXInU1, prot);
      DMXInU1->setVisible(prot != tyxp_Compulite);
      if (prot == tyxp_VelaPool && fMyBox->CanVelaUnicastOutput()) {
        QString ip;
        const bool unicast = fMyBox->GetUnicastIp(fPort, ip);
        UnicastCheck->setChecked(unicast);
        fUnicastText = unicast ? ip : QStringLiteral("Multicast");
        UnicastIp->UpdateData();
        DMXPoolProps->show();
      } else {
        DMXPoolProps->hide();
      }
    }
  } catch (...) {
    // A box that fails to answer leaves the rest of this pass undone.
  }
  FitHeight();
}

// ---------------------------------------------------------------------------
// Operator actions

void TTyxPortFrame::PM1Change() {
  if (!Accepting()) return;
  fMyBox->SetPortMode(fPort, static_cast<TEboxPortMode>(PM1->currentIndex()));
  UpDateData();
}

void TTyxPortFrame::ComboBox1Change(QComboBox* List) {
  if (!Accepting() || List->currentIndex() < 0) return;
  fMyBox->SetPortProtocol(fPort, static_cast<TTyxProts>(List->currentData().toInt()));
  UpDateData();
}

// The up-downs move only through a refresh: each step goes to the box and
// the up-down's own move is refused. The step is taken as the port record
// holds the number, the subnet-like one in 8 bits and the universe in 16, so
// a step past either end of a full 8-bit range wraps round (pool group 255
// up gives 0, 0 down gives 255); a number beyond the protocol's limit is
// refused by the box model and nothing is sent.
bool TTyxPortFrame::SubnetChanging(TUpDown*, int NewValue) {
  if (!Accepting()) return false;
  fMyBox->SetPortSubNet(fPort, static_cast<uint8_t>(NewValue - fSubInc));
  return false;
}

bool TTyxPortFrame::UniverseChanging(TUpDown*, int NewValue) {
  if (!Accepting()) return false;
  fMyBox->SetPortUniverse(fPort, static_cast<uint16_t>(NewValue - 1));
  return false;
}

void TTyxPortFrame::T1Click() {
  if (!Accepting()) return;
  fMyBox->SetPortTermination(fPort, T1->isChecked() ? 1 : 0);
  UpDateData();
}

void TTyxPortFrame::UnicastCheckClick() {
  if (!Accepting()) return;
  // The box changes only through the dialog.
  {
    TCounting updating(fInternalUpdating);
    UnicastCheck->setChecked(!UnicastCheck->isChecked());
  }
  EditUnicast();
}

void TTyxPortFrame::UnicastIpclick() {
  if (Accepting()) EditUnicast();
}

void TTyxPortFrame::EditUnicast() {
  if (!fMyBox) return;
  // The frame (and the dialog it owns) may go while the dialog runs, with
  // the box it showed: the counter is given back only to a frame that is
  // still there.
  const QPointer<TTyxPortFrame> self(this);
  ++fInternalUpdating;
  const auto release = qScopeGuard([&] {
    if (self) --fInternalUpdating;
  });
  QString ip;
  const bool unicast = fMyBox->GetUnicastIp(fPort, ip);
  QPointer<TUniMultiForm> dialog = new TUniMultiForm(this);
  dialog->UnicastCheck->setChecked(unicast);
  dialog->Edit1->setText(ip);
  const int result = dialog->exec();
  if (!self) return;
  TUnicastTarget target{unicast, ParseIpv4(ip).value_or(0)};
  if (dialog) {
    target.Unicast = dialog->UnicastCheck->isChecked();
    // An address that does not read (possible with unicast off) keeps the old one.
    if (const auto entered = ParseIpv4(dialog->Edit1->text().trimmed())) target.Address = *entered;
    delete dialog.data();
  }
  if (result == QDialog::Accepted && fMyBox) fMyBox->SetUnicastIp(fPort, target.Unicast, Ipv4Text(target.Address));
  UpDateData();
}

}  // namespace vela
