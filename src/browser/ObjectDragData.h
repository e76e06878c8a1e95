#pragma once
// The drag data of an object drag between views: it carries the TSDrag that
// describes what is dragged. Object drags stay inside the program, so the
// data is only a marker format and the pointer.
#include <QMimeData>
#include <functional>

class QWidget;

namespace vela {

class TSDrag;

class TObjectDragData : public QMimeData {
  Q_OBJECT

 public:
  explicit TObjectDragData(TSDrag* Source) : fSource(Source) {
    setData(QStringLiteral("application/x-vela-object"), QByteArray());
  }
  TSDrag* Source() const { return fSource; }
  // The TSDrag of a drag's data, null for any other drag.
  static TSDrag* SourceOf(const QMimeData* Data) {
    auto* own = qobject_cast<const TObjectDragData*>(Data);
    return own ? own->fSource : nullptr;
  }

 private:
  TSDrag* fSource;
};

// Runs the drag of Drag from Source (a drag loop carrying TObjectDragData),
// then ends Drag: a collection nobody took goes with it. Returns whether a
// target took the drag.
bool RunObjectDrag(QWidget* Source, TSDrag* Drag);
// Replaces the drag loop, for tests: it gets the drag and answers whether a
// target took it. RunObjectDrag still ends the drag.
std::function<bool(QWidget* Source, TSDrag* Drag)>& ObjectDragRunner();

}  // namespace vela
