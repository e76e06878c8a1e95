#pragma once
// A small painted LED: a round lamp that is lit or dark, in one colour.
#include <QColor>
#include <QWidget>

namespace vela {

class TComLed : public QWidget {
 public:
  enum TLedKind { lkGreenLight, lkRedLight, lkYellowLight };

  explicit TComLed(QWidget* Parent = nullptr);

  bool Lit() const { return fLit; }
  void SetLit(bool Value);
  TLedKind Kind() const { return fKind; }
  void SetKind(TLedKind Value);

  QSize sizeHint() const override { return {25, 25}; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QColor LampColour() const;

  bool fLit = false;
  TLedKind fKind = lkGreenLight;
};

}  // namespace vela
