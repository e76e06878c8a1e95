/*
 * Test helpers for the channel tests. PutBytes and GetObject send one object through an in-memory
 * QBuffer with the framework writer and reader at EV_6. LE16 and LE32 build the little-endian
 * bytes that the tests expect. TTestView is a layout view that owns its selection collection and a
 * user layout, and it records each cell and level it is asked to draw.
 */
#include "ChannelFixtures.h"

#include <QBuffer>
#include <QPainter>

#include "framework/sstreams.h"

namespace vela::testing {

std::vector<uint32_t> TRecordingReceiver::Numbers() const {
  std::vector<uint32_t> numbers;
  for (const TViewNotify& n : Heard) numbers.push_back(n.Msg);
  return numbers;
}

QByteArray PutBytes(TSobject* Obj, TRWMode Mode) {
  QByteArray bytes;
  auto* out = new QBuffer(&bytes);
  out->open(QIODevice::WriteOnly);
  {
    TSWriter writer(out, 1024, Mode, EV_6);
    writer.Put(Obj);
  }
  return bytes;
}

TSobject* GetObject(const QByteArray& Bytes, TRWMode Mode) {
  auto* in = new QBuffer;
  in->setData(Bytes);
  in->open(QIODevice::ReadOnly);
  TSReader reader(in, 1024, Mode, EV_6);
  return reader.Get();
}

QByteArray LE16(uint16_t v) {
  QByteArray b(2, '\0');
  b[0] = static_cast<char>(v & 0xFF);
  b[1] = static_cast<char>(v >> 8);
  return b;
}

QByteArray LE32(uint32_t v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return b;
}

TTestView::TTestView(QSize Client)
    : client(Client),
      bitmap(Client, QImage::Format_ARGB32),
      selection(SNew<TActiveColl>(512)),
      layout(SNew<TVChannelcoll>(16, 16, true, true)) {
  bitmap.fill(background);
  layout->SetOwnerview(this);
}

TTestView::~TTestView() {
  // LeaveEdLayMode runs while layout and selection still exist; only then are both freed.
  LeaveEdLayMode(false);
  FreeObj(layout);
  FreeObj(selection);
}

void TTestView::DrawChannelCell(TVChannel& Cell) {
  cellsDrawn.push_back(Cell.Channel());
  QPainter p(&bitmap);
  // Painting stays inside the clip rectangle. The QRect built from two corners includes the right
  // and bottom edges of the cell's show bounds.
  p.setClipRect(ClipRect());
  const TLayRect& b = Cell.ShowBounds();
  p.fillRect(QRect(QPoint(b.Left, b.Top), QPoint(b.Right, b.Bottom)), cellColor);
}

}  // namespace vela::testing
