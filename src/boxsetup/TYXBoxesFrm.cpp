/*
 * Shows the box manager's WAN boxes in a four-column grid and edits them through an address field
 * and two pairs of channel-range spins. Grid rows are numbered from 1 for boxes, with 0 as the
 * header, and the first cell of each row carries the box pointer and a not-stored flag. Choosing a
 * row sets fCurrentRow, and ShowRow copies that box into the editors. Add, Update and Delete
 * validate, change the manager, refresh the row and then write the file through Store. Dispatch
 * keeps rows in step with boxes deleted or replaced elsewhere, and fShowing stops the spin
 * handlers while ShowRow loads values.
 */
#include "boxsetup/TYXBoxesFrm.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "browser/MessageBoxes.h"
#include "framework/SConstants.h"
#include "tyx/PredefinedBoxesFile.h"
#include "tyx/TyxBoxes.h"

namespace vela {

VELA_PROPS_FRAME_IMPL(TTyxBoxesFrame, TPropsFrame)

namespace {

constexpr int kChannels = 512;
// Data roles on a row's column-0 item: one holds the box pointer, the other is true when the row's
// last change was not written.
constexpr int kBoxRole = Qt::UserRole + 1;
constexpr int kNotStoredRole = Qt::UserRole + 2;

QSpinBox* NewSpin(QWidget* Parent, const char* Name, int Value) {
  auto* spin = new QSpinBox(Parent);
  spin->setObjectName(QString::fromLatin1(Name));
  spin->setAlignment(Qt::AlignCenter);
  spin->setRange(1, kChannels);
  spin->setValue(Value);
  spin->setMinimumWidth(64);
  return spin;
}

// The address calculator's reading of a dotted text: up to four numbers of
// 0..255 (missing ones are 0); none for a text it cannot read.
std::optional<QString> CalculatorAddress(const QString& Text) {
  const QStringList parts = Text.split('.');
  if (Text.isEmpty() || parts.size() > 4) return std::nullopt;
  QStringList octets;
  for (const QString& part : parts) {
    bool ok = false;
    const uint value = part.toUInt(&ok);
    if (!ok || part.isEmpty() || value > 255) return std::nullopt;
    // Each character must also be a digit, whatever toUInt itself accepts.
    for (QChar c : part)
      if (!c.isDigit()) return std::nullopt;
    octets << QString::number(value);
  }
  while (octets.size() < 4) octets << QStringLiteral("0");
  return octets.join('.');
}

}  // namespace

TTyxBoxesFrame::TTyxBoxesFrame(QWidget* AOwner) : TPropsFrame(AOwner) {
  resize(435, 403);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  Label1 = new QLabel(QStringLiteral("Predefined Boxes"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont title = Label1->font();
  title.setBold(true);
  Label1->setFont(title);
  layout->addWidget(Label1);

  // The columns are box kind, address, range 1 and range 2. Cells cannot be edited, so changes go
  // only through the panel below.
  StringGrid1 = new QTableWidget(0, 4, this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setHorizontalHeaderLabels(
      {QString(), QStringLiteral("IP"), QStringLiteral("Range 1"), QStringLiteral("Range 2")});
  StringGrid1->verticalHeader()->hide();
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  StringGrid1->setColumnWidth(0, 60);
  StringGrid1->setColumnWidth(1, 100);
  StringGrid1->setColumnWidth(2, 60);
  StringGrid1->setColumnWidth(3, 60);
  StringGrid1->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(StringGrid1, 1);
  // The grid's 0-based row is shifted into the frame's numbering, so row -1 (no current cell)
  // becomes 0, which StringGrid1SelectCell ignores.
  connect(StringGrid1, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int, int) { StringGrid1SelectCell(row + 1); });

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(99);
  layout->addWidget(Panel1);
  auto* panel = new QHBoxLayout(Panel1);
  panel->setContentsMargins(0, 4, 0, 0);

  auto* ipBox = new QVBoxLayout;
  Label6 = new QLabel(QStringLiteral("IP"), Panel1);
  Label6->setObjectName(QStringLiteral("Label6"));
  Edit1 = new QLineEdit(Panel1);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setPlaceholderText(QStringLiteral("address of the box"));
  Edit1->setMinimumWidth(120);
  Label6->setBuddy(Edit1);
  ipBox->addWidget(Label6);
  ipBox->addWidget(Edit1);
  ipBox->addStretch();
  panel->addLayout(ipBox);

  GroupBox1 = new QGroupBox(QStringLiteral("DMX Range"), Panel1);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* ranges = new QGridLayout(GroupBox1);
  ranges->setContentsMargins(6, 2, 6, 2);
  Label4 = new QLabel(QStringLiteral("1:"), GroupBox1);
  Label5 = new QLabel(QStringLiteral("2:"), GroupBox1);
  Label2 = new QLabel(QStringLiteral("-"), GroupBox1);
  Label3 = new QLabel(QStringLiteral("-"), GroupBox1);
  for (QLabel* dash : {Label2, Label3}) {
    QFont big = dash->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    dash->setFont(big);
  }
  // Spin1 and Spin3 are the start and end of range 1, and Spin2 and Spin4 those of range 2; the
  // layout and the tab order below follow these pairs.
  Spin1 = NewSpin(GroupBox1, "Spin1", 1);
  Spin3 = NewSpin(GroupBox1, "Spin3", kChannels);
  Spin2 = NewSpin(GroupBox1, "Spin2", 1);
  Spin4 = NewSpin(GroupBox1, "Spin4", kChannels);
  ranges->addWidget(Label4, 0, 0);
  ranges->addWidget(Spin1, 0, 1);
  ranges->addWidget(Label2, 0, 2);
  ranges->addWidget(Spin3, 0, 3);
  ranges->addWidget(Label5, 1, 0);
  ranges->addWidget(Spin2, 1, 1);
  ranges->addWidget(Label3, 1, 2);
  ranges->addWidget(Spin4, 1, 3);
  panel->addWidget(GroupBox1);

  auto* buttons = new QVBoxLayout;
  Button3 = new QPushButton(QStringLiteral("Add"), Panel1);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button2 = new QPushButton(QStringLiteral("Update"), Panel1);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button1 = new QPushButton(QStringLiteral("Delete"), Panel1);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button3->setToolTip(QStringLiteral("Add a WAN box with this address and these ranges"));
  Button2->setToolTip(QStringLiteral("Store the address and ranges into the chosen box"));
  Button1->setToolTip(QStringLiteral("Delete the chosen box"));
  buttons->addWidget(Button3);
  buttons->addWidget(Button2);
  buttons->addWidget(Button1);
  panel->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, &TTyxBoxesFrame::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TTyxBoxesFrame::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TTyxBoxesFrame::Button3Click);

  // Each spin keeps start <= end on its change and when it is left.
  const std::pair<QSpinBox*, void (TTyxBoxesFrame::*)()> spins[] = {{Spin1, &TTyxBoxesFrame::Spin1Modified},
                                                                    {Spin2, &TTyxBoxesFrame::Spin2Modified},
                                                                    {Spin3, &TTyxBoxesFrame::Spin3Modified},
                                                                    {Spin4, &TTyxBoxesFrame::Spin4Modified}};
  // Both signals run the handler, so the limits follow each step of a spin and also a value typed
  // and then left.
  for (const auto& [spin, handler] : spins) {
    connect(spin, &QSpinBox::valueChanged, this, handler);
    connect(spin, &QSpinBox::editingFinished, this, handler);
  }
  setTabOrder(Edit1, Spin1);
  setTabOrder(Spin1, Spin3);
  setTabOrder(Spin3, Spin2);
  setTabOrder(Spin2, Spin4);
  setTabOrder(Spin4, Button3);
  // Loaded: the last row selected (none yet).
  fCurrentRow = RowCount() - 1;
}

TTyxBoxesFrame::~TTyxBoxesFrame() { BeginDestroy(); }

TTyxBoxes* TTyxBoxesFrame::Manager() const {
  TVelaObject* obj = Myobject();
  return obj && obj->InheritsFrom(TTyxBoxes::StaticClass()) ? static_cast<TTyxBoxes*>(obj) : nullptr;
}

// The header counts as row 0: with three boxes this returns 4, and the box rows are 1..3.
int TTyxBoxesFrame::RowCount() const { return StringGrid1->rowCount() + 1; }

// The header and out-of-range rows yield null; otherwise this is the pointer AddGridRow or
// Dispatch stored in column 0.
TCustomTyxBox* TTyxBoxesFrame::RowBox(int Row) const {
  if (Row < 1 || Row >= RowCount()) return nullptr;
  QTableWidgetItem* item = StringGrid1->item(Row - 1, 0);
  return item ? static_cast<TCustomTyxBox*>(item->data(kBoxRole).value<void*>()) : nullptr;
}

QString TTyxBoxesFrame::RowText(int Row, int Column) const {
  if (Row == 0) return StringGrid1->horizontalHeaderItem(Column)->text();
  QTableWidgetItem* item = Row < RowCount() ? StringGrid1->item(Row - 1, Column) : nullptr;
  return item ? item->text() : QString();
}

void TTyxBoxesFrame::SelectRow(int Row) {
  // Column 1 is made current; unless the grid's signals are blocked, this reaches
  // StringGrid1SelectCell and then ShowRow.
  if (Row >= 1 && Row < RowCount()) StringGrid1->setCurrentCell(Row - 1, 1);
}

void TTyxBoxesFrame::SetMyobject(TVelaObject* Value) {
  TPropsFrame::SetMyobject(Value);
  if (Destroying() || !Value) return;
  // Clearing the grid and setting fCurrentRow to 0 makes the last row, selected below, differ from
  // the current one, so ShowRow runs for it. Only boxes whose WanBox() is true get a row.
  StringGrid1->setRowCount(0);
  fCurrentRow = 0;
  if (TTyxBoxes* manager = Manager())
    for (int i = 0; i < manager->BoxCount(); ++i)
      if (TCustomTyxBox* box = manager->BoxAt(i); box && box->WanBox()) AddGridRow(box);
  SelectRow(RowCount() - 1);
}

void TTyxBoxesFrame::AddGridRow(TCustomTyxBox* Box) {
  const int row = StringGrid1->rowCount();
  StringGrid1->insertRow(row);
  // All four cells exist before FillRow writes their text, and column 0 holds the box, so RowBox
  // works for the new row at once.
  for (int c = 0; c < 4; ++c) StringGrid1->setItem(row, c, new QTableWidgetItem);
  StringGrid1->item(row, 0)->setData(kBoxRole, QVariant::fromValue<void*>(Box));
  FillRow(row + 1);
}

void TTyxBoxesFrame::RemoveGridRow(int Row) {
  if (Row < 1 || Row >= RowCount()) return;
  // Signals are blocked so the removal does not run StringGrid1SelectCell. fCurrentRow is first
  // kept within the rows left, then compared with the row the grid now marks current, and the
  // editors are reloaded only if the two differ. With no rows left, the grid's row -1 becomes 0
  // and ShowRow does nothing.
  const QSignalBlocker block(StringGrid1);
  StringGrid1->removeRow(Row - 1);
  if (fCurrentRow >= RowCount()) fCurrentRow = RowCount() - 1;
  const int selected = StringGrid1->currentRow() + 1;
  if (selected != fCurrentRow) {
    fCurrentRow = selected;
    ShowRow();
  }
}

void TTyxBoxesFrame::FillRow(int Row) {
  if (Row <= 0 || Row >= RowCount()) return;
  TCustomTyxBox* box = RowBox(Row);
  if (!box) return;
  const int r = Row - 1;
  // Every row is labelled TYX2/10; the range cells are written only for a TTyxBox and otherwise
  // keep what they held.
  StringGrid1->item(r, 0)->setText(QStringLiteral("TYX2/10"));
  StringGrid1->item(r, 1)->setText(box->IpStr());
  if (box->InheritsFrom(TTyxBox::StaticClass())) {
    const TChRange& range = static_cast<TTyxBox*>(box)->ChRange();
    StringGrid1->item(r, 2)->setText(QStringLiteral("%1-%2").arg(range[0].Min).arg(range[0].Max));
    StringGrid1->item(r, 3)->setText(QStringLiteral("%1-%2").arg(range[1].Min).arg(range[1].Max));
  }
}

void TTyxBoxesFrame::StringGrid1SelectCell(int Row) {
  if (Row <= 0 || Row == fCurrentRow) return;  // the header row cannot be chosen
  fCurrentRow = Row;
  ShowRow();
}

void TTyxBoxesFrame::ShowRow() {
  if (fCurrentRow <= 0) return;
  // While fShowing is non-zero the Spin*Modified handlers return at once, so the values set here
  // do not move the other spin's limits part way through.
  ++fShowing;
  Edit1->setText(RowText(fCurrentRow, 1));
  // The limits are widened first so setValue is not clamped by the previous row's limits. Coming
  // from range 100-200 to 300-400, Spin1's maximum of 200 would otherwise turn 300 into 200.
  Spin1->setMaximum(kChannels);
  Spin2->setMaximum(kChannels);
  Spin3->setMinimum(1);
  Spin4->setMinimum(1);
  if (TCustomTyxBox* box = RowBox(fCurrentRow); box && box->InheritsFrom(TTyxBox::StaticClass())) {
    const TChRange& range = static_cast<TTyxBox*>(box)->ChRange();
    Spin1->setValue(range[0].Min);
    Spin3->setValue(range[0].Max);
    Spin2->setValue(range[1].Min);
    Spin4->setValue(range[1].Max);
  }
  // Then each start is capped at its end and each end is floored at its start, the same rule the
  // handlers keep while editing.
  Spin1->setMaximum(Spin3->value());
  Spin2->setMaximum(Spin4->value());
  Spin3->setMinimum(Spin1->value());
  Spin4->setMinimum(Spin2->value());
  --fShowing;
}

// A start change lifts the end's floor to the start and reopens the end's ceiling to 512; an end
// change does the mirror for the start. QSpinBox moves a value outside its new range onto the
// nearer limit.
void TTyxBoxesFrame::Spin1Modified() {
  if (fShowing) return;
  Spin3->setMinimum(Spin1->value());  // a value below it is lifted
  Spin3->setMaximum(kChannels);
}

void TTyxBoxesFrame::Spin2Modified() {
  if (fShowing) return;
  Spin4->setMinimum(Spin2->value());
  Spin4->setMaximum(kChannels);
}

void TTyxBoxesFrame::Spin3Modified() {
  if (fShowing) return;
  Spin1->setMinimum(1);
  Spin1->setMaximum(Spin3->value());
}

void TTyxBoxesFrame::Spin4Modified() {
  if (fShowing) return;
  Spin2->setMinimum(1);
  Spin2->setMaximum(Spin4->value());
}

bool TTyxBoxesFrame::ValidateIp(QString& Text, int Row) {
  // Blanks are removed before reading, so "10. 0.0.1" is taken as 10.0.0.1.
  Text = Edit1->text();
  Text.remove(' ');
  const std::optional<QString> address = CalculatorAddress(Text);
  if (!address) {
    ErrorBox(QStringLiteral("The string %1 does not translate into a valid IP.").arg(Text));
    return false;
  }
  // A text the calculator reads differently (a leading zero, a missing
  // octet) is not taken.
  if (*address != Text) return false;
  // The text is compared with column 1 of every other row; a Row past the last one, as Add passes,
  // exempts none.
  for (int r = 1; r < RowCount(); ++r) {
    if (r != Row && RowText(r, 1) == Text) {
      QMessageBox box(QMessageBox::Warning, QStringLiteral("IP conflict"),
                      QStringLiteral("IP ") + Text + QStringLiteral(" is already defined"), QMessageBox::Ok, this);
      box.setObjectName(QStringLiteral("IpConflict"));
      box.exec();
      return false;
    }
  }
  return true;
}

QString TTyxBoxesFrame::FileName() const {
  return PredefinedFile.isEmpty() ? TTyxBoxes::DefaultPredefinedFile() : PredefinedFile;
}

bool TTyxBoxesFrame::RowStored(int Row) const {
  QTableWidgetItem* item = Row >= 1 && Row < RowCount() ? StringGrid1->item(Row - 1, 0) : nullptr;
  return item && !item->data(kNotStoredRole).toBool();
}

void TTyxBoxesFrame::MarkRowStored(int Row, bool Stored, const QString& Why) {
  if (Row < 1 || Row >= RowCount()) return;
  for (int c = 0; c < StringGrid1->columnCount(); ++c) {
    QTableWidgetItem* item = StringGrid1->item(Row - 1, c);
    if (!item) continue;
    QFont font = item->font();
    font.setItalic(!Stored);
    item->setFont(font);
    item->setForeground(Stored ? QBrush() : QBrush(Qt::darkRed));
    item->setToolTip(Stored ? QString() : Why);
  }
  StringGrid1->item(Row - 1, 0)->setData(kNotStoredRole, !Stored);
}

void TTyxBoxesFrame::Store(int ChangedRow) {
  TTyxBoxes* manager = Manager();
  if (!manager) return;
  QString reason;
  // StorePredefinedBoxes is handed the whole manager, so on failure only ChangedRow is marked;
  // with 0, as Delete passes, MarkRowStored returns without marking anything.
  if (StorePredefinedBoxes(*manager, PredefinedFile, Section, &reason)) {
    // The file now holds every row as shown.
    for (int r = 1; r < RowCount(); ++r) MarkRowStored(r, true);
    return;
  }
  if (reason.isEmpty()) reason = QStringLiteral("unknown error");
  const QString file = QDir::toNativeSeparators(FileName());
  MarkRowStored(ChangedRow, false, QStringLiteral("Not stored in %1: %2").arg(file, reason));
  emit StoreFailed(QStringLiteral("WAN boxes not stored in %1: %2").arg(file, reason));
  QMessageBox box(QMessageBox::Warning, CaptionText(),
                  QStringLiteral("The WAN boxes could not be stored in\n%1\n\n%2\n\n"
                                 "The change holds until the program ends.")
                      .arg(file, reason),
                  QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("StoreFailed"));
  box.exec();
}

void TTyxBoxesFrame::Button2Click() {
  TTyxBoxes* manager = Manager();
  QString text;
  if (!manager || !ValidateIp(text, fCurrentRow)) return;
  // Only an existing row's box is changed: the address is set before the ranges, and the row is
  // refreshed from the box before the file is written.
  if (TCustomTyxBox* box = RowBox(fCurrentRow)) {
    manager->SetBoxIp(box, text);
    manager->SetMaxMin(box, Spin1->value(), Spin3->value(), Spin2->value(), Spin4->value());
  }
  FillRow(fCurrentRow);
  Store(fCurrentRow);
}

void TTyxBoxesFrame::Button3Click() {
  TTyxBoxes* manager = Manager();
  QString text;
  // Row RowCount()+1 matches no grid row, so the new address is compared with every existing one.
  if (!manager || !ValidateIp(text, RowCount() + 1)) return;
  TTyxBox* box = manager->AddTyx2();
  {
    // Signals are blocked while the row is added so that no cell change reaches ShowRow, which
    // would overwrite Edit1 and the spins before Button2Click reads them.
    const QSignalBlocker block(StringGrid1);
    AddGridRow(box);
  }
  // Add then reuses Update on the new last row, which validates again, copies the address and
  // ranges into the new box and writes the file. The later selection is blocked too, since
  // fCurrentRow already names that row.
  fCurrentRow = RowCount() - 1;
  Button2Click();
  const QSignalBlocker block(StringGrid1);
  SelectRow(fCurrentRow);
}

void TTyxBoxesFrame::Button1Click() {
  TTyxBoxes* manager = Manager();
  // Delete takes the grid's current row rather than fCurrentRow, and reads the box pointer before
  // its row is removed.
  const int row = StringGrid1->currentRow() + 1;
  if (!manager || row <= 0) return;
  TCustomTyxBox* box = RowBox(row);
  // The row goes first, so that the removal message finds no row of it.
  RemoveGridRow(row);
  // The box is freed only when the manager reports it as its own; Store(0) then writes the file
  // with no row to mark.
  if (box && manager->IsOwnBox(box)) manager->SFree(box, true);
  Store(0);
}

void TTyxBoxesFrame::Dispatch(TMessage& Message) {
  TPropsFrame::Dispatch(Message);
  if (Message.Msg != SOM_ToBeDeleted && Message.Msg != SOM_Exchanged) return;
  // WParam carries the affected object; for an exchange, LParam carries its replacement.
  auto* obj = reinterpret_cast<TVelaObject*>(Message.WParam);
  // Walking from the last row down means a removal never shifts a row not yet visited.
  for (int r = RowCount() - 1; r >= 1; --r) {
    if (RowBox(r) != obj) continue;
    if (Message.Msg == SOM_ToBeDeleted) {
      RemoveGridRow(r);  // a box deleted elsewhere
    } else {
      auto* replacement = reinterpret_cast<TCustomTyxBox*>(Message.LParam);
      StringGrid1->item(r - 1, 0)->setData(kBoxRole, QVariant::fromValue<void*>(replacement));
      FillRow(r);
    }
  }
}

void RegisterWanBoxesFrame() {
  RegisterPropsFrameClass(TTyxBoxesFrame::FrameClassInfo());
  // The maker parents the frame to Owner only when Owner is a widget; otherwise qobject_cast gives
  // null and the frame has no parent.
  TTyxBoxes::AdvancedSetupMaker() = [](TTyxBoxes* Manager, QObject* Owner) -> QObject* {
    auto* frame = new TTyxBoxesFrame(qobject_cast<QWidget*>(Owner));
    frame->SetMyobject(Manager);
    return frame;
  };
}

}  // namespace vela
