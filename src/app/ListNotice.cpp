/*
 * Overlays a list view's viewport below its last row, with a bold headline, a wrapped rich-text
 * body and one button. The notice starts hidden. PlaceIn moves it into a viewport, records where
 * the rows end and shows it; from then on, an event filter on that viewport refits it on each
 * resize. FitToViewport alone computes the geometry, so placing and resizing always agree.
 */
#include "app/ListNotice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vela {

namespace {
constexpr int kMargin = 24;
// The body wraps at this width rather than stretching across a wide viewport.
constexpr int kMaxTextWidth = 720;
}  // namespace

TListNotice::TListNotice(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("ListNotice"));
  // The list's colours, so that it reads as part of the list in any theme.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  setForegroundRole(QPalette::Text);
  fHeadline = new QLabel(this);
  fHeadline->setObjectName(QStringLiteral("ListNoticeHeadline"));
  QFont bold = fHeadline->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  fHeadline->setFont(bold);
  fBody = new QLabel(this);
  fBody->setObjectName(QStringLiteral("ListNoticeBody"));
  fBody->setWordWrap(true);
  // Rich text lets the body carry markup, and the text can be selected with the mouse but not
  // edited.
  fBody->setTextFormat(Qt::RichText);
  fBody->setTextInteractionFlags(Qt::TextSelectableByMouse);
  fBody->setMaximumWidth(kMaxTextWidth);
  for (QLabel* label : {fHeadline, fBody}) label->setForegroundRole(QPalette::Text);
  fButton = new QPushButton(this);
  fButton->setObjectName(QStringLiteral("ListNoticeButton"));
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(fButton);
  // The stretch keeps the button at the left at its natural width.
  buttonRow->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->addWidget(fHeadline);
  layout->addWidget(fBody);
  layout->addLayout(buttonRow);
  // The trailing stretch keeps the content at the top when the frame is taller than it needs.
  layout->addStretch(1);
  hide();
}

void TListNotice::SetTexts(const QString& Headline, const QString& Body) {
  // The text is set only when it changes, which avoids a needless relayout.
  if (fHeadline->text() != Headline) fHeadline->setText(Headline);
  if (fBody->text() != Body) fBody->setText(Body);
  setAccessibleName(Headline);
  setAccessibleDescription(Body);
}

QString TListNotice::Headline() const { return fHeadline->text(); }
QString TListNotice::Body() const { return fBody->text(); }

void TListNotice::PlaceIn(QWidget* Viewport, int RowsBottom) {
  if (!Viewport) {
    hide();
    return;
  }
  if (parentWidget() != Viewport) {
    // The filter is dropped from the old viewport so that its resizes no longer move the notice.
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    setParent(Viewport);
    Viewport->installEventFilter(this);
  }
  fRowsBottom = RowsBottom;
  FitToViewport();
  show();
  // raise() puts it above the viewport's other children.
  raise();
}

bool TListNotice::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == parentWidget() && Event->type() == QEvent::Resize) FitToViewport();
  // Returning false lets the viewport still handle its own resize.
  return false;
}

void TListNotice::FitToViewport() {
  const QWidget* viewport = parentWidget();
  if (!viewport) return;
  // Under the rows when there is room, else as much of the viewport as it needs.
  const int needed = hasHeightForWidth() ? heightForWidth(viewport->width()) : sizeHint().height();
  const int height = std::max(needed, viewport->height() - fRowsBottom);
  const int top = std::max(0, std::min(fRowsBottom, viewport->height() - height));
  // The height is always the rest of the viewport below top, so the notice reaches the bottom
  // edge.
  setGeometry(0, top, viewport->width(), viewport->height() - top);
}

}  // namespace vela
