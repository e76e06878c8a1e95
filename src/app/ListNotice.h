#pragma once
// A notice that stands in a list's empty space (under its rows, over the
// view's viewport): a bold headline, a few lines of text and one button.
// It follows the theme's palette (the list's own background and text).
#include <QFrame>

class QLabel;
class QPushButton;

namespace vela {

class TListNotice : public QFrame {
  Q_OBJECT
 public:
  explicit TListNotice(QWidget* parent = nullptr);

  void SetTexts(const QString& Headline, const QString& Body);
  QString Headline() const;
  QString Body() const;
  QPushButton* Button() const { return fButton; }

  // Shows the notice in Viewport (null: hides it), under the row ending at RowsBottom.
  void PlaceIn(QWidget* Viewport, int RowsBottom);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void FitToViewport();

  QLabel* fHeadline = nullptr;
  QLabel* fBody = nullptr;
  QPushButton* fButton = nullptr;
  int fRowsBottom = 0;
};

}  // namespace vela
