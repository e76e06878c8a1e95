/*
 * Header frame with a non-editable combo and a Back tool button. When the frame's object data
 * changes, the combo is rebuilt to a single item holding the object's node text, or emptied when
 * there is no object.
 */
#include "browser/ObjectHeader.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>

#include "framework/velaobject.h"

namespace vela {

VELA_PROPS_FRAME_IMPL(TObjectBrowserHeader, TPropsFrame)

TObjectBrowserHeader::TObjectBrowserHeader(QWidget* parent) : TPropsFrame(parent) {
  setObjectName(QStringLiteral("ObjectBrowserHeader"));
  resize(408, 25);
  setFixedHeight(25);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Panel = new QFrame(this);
  Panel->setObjectName(QStringLiteral("sPanel1"));
  outer->addWidget(Panel);
  auto* layout = new QHBoxLayout(Panel);
  layout->setContentsMargins(1, 1, 1, 1);
  sComboEdit1 = new QComboBox(Panel);
  sComboEdit1->setObjectName(QStringLiteral("sComboEdit1"));
  sComboEdit1->setEditable(false);  // no direct input
  QFont f = sComboEdit1->font();
  f.setPixelSize(11);
  sComboEdit1->setFont(f);
  QPalette pal = sComboEdit1->palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Button, Qt::white);
  sComboEdit1->setPalette(pal);
  layout->addWidget(sComboEdit1, 1);
  BackBtn = new QToolButton(Panel);
  BackBtn->setObjectName(QStringLiteral("BackBtn"));
  BackBtn->setToolTip(QStringLiteral("Back"));
  BackBtn->setText(QStringLiteral("Back"));
  BackBtn->setAutoRaise(true);
  BackBtn->setPopupMode(QToolButton::MenuButtonPopup);
  layout->addWidget(BackBtn);
}

TObjectBrowserHeader::~TObjectBrowserHeader() { BeginDestroy(); }

void TObjectBrowserHeader::MyobjectDataChanged(TVelaObject* Obj, TSFieldKind, uint32_t, bool IsIncrement) {
  // Incremental changes are ignored; only full changes refresh the caption.
  if (IsIncrement) return;
  const QString text = Obj ? Obj->NodeText() : QString();
  // When the single item already matches, the combo is left alone rather than cleared and
  // refilled.
  if (sComboEdit1->count() == 1 && sComboEdit1->itemText(0) == text && Obj) return;
  sComboEdit1->clear();
  if (Obj) sComboEdit1->addItem(text);
}

}  // namespace vela
