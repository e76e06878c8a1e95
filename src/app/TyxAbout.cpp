/*
 * Builds the about dialog with an icon, two link labels and an Ok button, and keeps one such
 * dialog reachable through a file-level pointer that SetTyxAboutForm sets and TyxAboutForm reads.
 * The labels act as links only through this dialog's event filter, which opens a label's own text
 * as a URL when the mouse is released over it. Each time it is shown, the dialog centres itself on
 * its screen.
 */
#include "app/TyxAbout.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/ProductVersion.h"

namespace vela {

namespace {
TTyxAboutForm* gAboutForm = nullptr;

QLabel* MakeLink(const QString& address, QWidget* parent) {
  auto* label = new QLabel(address, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setCursor(Qt::PointingHandCursor);
  label->setStyleSheet(QStringLiteral("color: blue;"));
  return label;
}
}  // namespace

TTyxAboutForm* TyxAboutForm() { return gAboutForm; }
// The pointer is not owned here; whoever sets it must clear it before the dialog is deleted.
void SetTyxAboutForm(TTyxAboutForm* form) { gAboutForm = form; }

TTyxAboutForm::TTyxAboutForm(QWidget* parent) : QDialog(parent) {
  auto* layout = new QVBoxLayout(this);
  Image1 = new QLabel(this);
  Image1->setPixmap(QIcon(QStringLiteral(":/icons/about.svg")).pixmap(96, 96));
  Image1->setAlignment(Qt::AlignCenter);
  Label1 = MakeLink(QStringLiteral("https://www.velanet.example/"), this);
  Label2 = MakeLink(QStringLiteral("https://www.velanet.example/tyx"), this);
  Button1 = new QPushButton(QStringLiteral("Ok"), this);
  layout->addWidget(Image1);
  layout->addWidget(Label1);
  layout->addWidget(Label2);
  layout->addWidget(Button1, 0, Qt::AlignHCenter);
  for (QLabel* l : {Label1, Label2}) l->installEventFilter(this);
  connect(Button1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  resize(265, 237);
  FormCreate();
}

void TTyxAboutForm::showEvent(QShowEvent* event) {
  // The primary screen is the fallback while the dialog has no screen yet.
  if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  QDialog::showEvent(event);
}

void TTyxAboutForm::FormCreate() { setWindowTitle(ApplicationTitle()); }

void TTyxAboutForm::Label1Click(QLabel* label) { QDesktopServices::openUrl(QUrl(label->text())); }

bool TTyxAboutForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && (watched == Label1 || watched == Label2)) {
    Label1Click(static_cast<QLabel*>(watched));
    // Returning true consumes the release, so the label does nothing else with it.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vela
