#pragma once
// The up-down control: a pair of small arrow buttons that step a position
// between a minimum and a maximum. Associated with a text edit (TsaEdit) it
// shows its position in the edit, the edit's Up and Down keys step it, it
// shows and hides with the edit, and an operator's step makes the edit write
// the new value to its field.
//
// Before each step the control offers the proposed position to its host
// (OnChangingEx), also when that lies beyond the range, as the operator asked
// for it; the host may refuse the move and so keep the position.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vela {

class TsaEdit;

enum TUpDownDirection { updNone, updUp, updDown };

class TUpDown : public QWidget {
 public:
  explicit TUpDown(QWidget* Parent = nullptr);
  ~TUpDown() override;

  int Min() const { return fMin; }
  void SetMin(int Value);
  int Max() const { return fMax; }
  void SetMax(int Value);
  // The position, held inside Min..Max; setting it from code shows it in the
  // associated edit without writing anything.
  int Position() const { return fPosition; }
  void SetPosition(int Value);
  // The size of one step (1).
  int Increment() const { return fIncrement; }
  void SetIncrement(int Value) { fIncrement = Value; }

  // The edit that shows the position; null for none.
  TsaEdit* Associate() const;
  void SetAssociate(TsaEdit* Edit);

  // One step up (Direction > 0) or down, as a click on an arrow makes it.
  void Step(int Direction);

  // (Sender, proposed position, direction): false refuses the move.
  std::function<bool(QObject* Sender, int NewValue, TUpDownDirection Direction)> OnChangingEx;
  // After an operator's step changed the position.
  std::function<void(QObject* Sender)> OnChanged;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  int Clamped(int Value) const;
  // Shows the position in the associated edit (without writing).
  void ShowInAssociate();
  void RepeatStep();
  void StopRepeat();

  int fMin = 0;
  int fMax = 100;
  int fPosition = 0;
  int fIncrement = 1;
  QPointer<TsaEdit> fAssociate;
  // The arrow held down: +1 up, -1 down, 0 none.
  int fPressed = 0;
  QTimer fRepeat;
};

}  // namespace vela
