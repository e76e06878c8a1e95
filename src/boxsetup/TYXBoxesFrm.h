#pragma once
// TTyxBoxesFrame: the predefined boxes frame. It lists the box manager's WAN
// boxes (boxes outside the local network, entered by IP address) with the
// two DMX channel ranges sent to each, lets the operator add, update and
// delete entries, refuses an address another entry already has, and writes
// the predefined boxes file after every change. A change that cannot be
// written is said in a message box and by StoreFailed, and its row is shown
// as not stored (italic, dark red, the reason as its tip) until a later
// write succeeds.
#include <QString>

#include "browser/PropertiesFrame.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace vela {

class TCustomTyxBox;
class TTyxBoxes;

class TTyxBoxesFrame : public TPropsFrame {
  Q_OBJECT
  VELA_PROPS_FRAME(TTyxBoxesFrame)

 public:
  explicit TTyxBoxesFrame(QWidget* AOwner = nullptr);
  ~TTyxBoxesFrame() override;

  // The inherited step; then one row per WAN box of the manager, in its order.
  void SetMyobject(TVelaObject* Value) override;
  TTyxBoxes* Manager() const;
  // The window the frame fills is called "WAN Boxes".
  QString CaptionText() const override { return QStringLiteral("WAN Boxes"); }

  // The file written after every change (empty: the default beside the
  // program) and its section.
  QString PredefinedFile;
  QString Section = QStringLiteral("WanBoxes");

  // ---- rows, numbered as in the grid: 0 is the header, boxes from 1
  int RowCount() const;
  TCustomTyxBox* RowBox(int Row) const;
  QString RowText(int Row, int Column) const;
  int CurrentRow() const { return fCurrentRow; }
  // False for a row whose last change the file did not take.
  bool RowStored(int Row) const;
  // Selects a row (as a click on it does).
  void SelectRow(int Row);

  // ---- the steps of the buttons and editors
  // True when the address in Edit1 (blanks removed) may be stored in Row;
  // Text receives it.
  bool ValidateIp(QString& Text, int Row);
  void FillRow(int Row);
  void ShowRow();
  void Button1Click();  // Delete
  void Button2Click();  // Update
  void Button3Click();  // Add
  void Spin1Modified();
  void Spin2Modified();
  void Spin3Modified();
  void Spin4Modified();

  // A box deleted or replaced elsewhere leaves or changes its row.
  void Dispatch(TMessage& Message) override;

  // The file that is written: PredefinedFile, or the manager's default.
  QString FileName() const;

 signals:
  // A change was not stored; Text names the file and the reason.
  void StoreFailed(const QString& Text);

 public:
  QLabel* Label1 = nullptr;
  QTableWidget* StringGrid1 = nullptr;
  QWidget* Panel1 = nullptr;
  QLabel* Label6 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QSpinBox* Spin1 = nullptr;
  QSpinBox* Spin2 = nullptr;
  QSpinBox* Spin3 = nullptr;
  QSpinBox* Spin4 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;

 private:
  void AddGridRow(TCustomTyxBox* Box);
  void RemoveGridRow(int Row);
  // Writes the file; on failure says so and marks ChangedRow (0: none) as not stored.
  void Store(int ChangedRow);
  void MarkRowStored(int Row, bool Stored, const QString& Why = {});
  void StringGrid1SelectCell(int Row);

  int fCurrentRow = 0;
  int fShowing = 0;
};

// Registers the frame class and lets the box manager's AdvancedSetup make
// the frame; the application calls it at start-up.
void RegisterWanBoxesFrame();

}  // namespace vela
