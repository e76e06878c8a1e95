#include "app/WindowAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QByteArray>
#include <QWidget>

namespace vela {
namespace {

class TWindowAccessible : public QAccessibleWidget {
 public:
  explicit TWindowAccessible(QWidget* Widget) : QAccessibleWidget(Widget) {}

  // Asked each time: a tool window docks and undocks while it lives.
  QAccessible::Role role() const override {
    const QWidget* w = widget();
    const Qt::WindowType type = w->windowType();
    if (w->isWindow() && (type == Qt::Window || type == Qt::Tool || type == Qt::Dialog)) return QAccessible::Window;
    return QAccessibleWidget::role();
  }
};

// Whether Object's nearest class of Qt's own is QWidget itself: the program's
// windows and panels. Every other class keeps the interface Qt gives it.
bool BuiltOnPlainWidget(const QObject* Object) {
  for (const QMetaObject* mo = Object->metaObject(); mo; mo = mo->superClass()) {
    const QByteArray name(mo->className());
    if (name.startsWith('Q') && !name.contains("::")) return name == "QWidget";
  }
  return false;
}

QAccessibleInterface* WindowFactory(const QString& ClassName, QObject* Object) {
  // Asked once per class of Object, the most derived first.
  if (!Object || !Object->isWidgetType() || ClassName != QLatin1String(Object->metaObject()->className()))
    return nullptr;
  if (!BuiltOnPlainWidget(Object)) return nullptr;
  return new TWindowAccessible(static_cast<QWidget*>(Object));
}

}  // namespace

void InstallWindowAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(WindowFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace vela
