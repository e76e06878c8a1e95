#pragma once
// The about box: picture, two web links and "Ok".
#include <QDialog>

class QLabel;
class QPushButton;

namespace vela {

class TTyxAboutForm : public QDialog {
  Q_OBJECT
 public:
  explicit TTyxAboutForm(QWidget* parent = nullptr);

  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* Button1 = nullptr;

 private:
  void FormCreate();
  void Label1Click(QLabel* label);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Opens in the middle of the screen, wherever the main window is.
  void showEvent(QShowEvent* event) override;
};

// The about box created at start-up (hidden until asked for), or null.
TTyxAboutForm* TyxAboutForm();
void SetTyxAboutForm(TTyxAboutForm* form);

}  // namespace vela
