// Channel view benchmark: the levels of one universe (512 channels) and of
// sixteen universes (8192 channels, all blocks of an area one after the
// other) change at every frame, and the channel view frame of the output
// map (846 x 548, output-only) draws them and copies them to the screen.
// Next to it, in the same run, a plain QPainter fill of the same visible
// cells with the same texts (name band, name, level box, level text) into an
// image that is copied to a widget the same way.
//
//   frame   CPU time per frame: levels changed, drawn, repainted at once
//   44 Hz   CPU time per second of wall time with a frame every 1/44 s
//
// Run with QT_QPA_PLATFORM=offscreen. "--shot FILE" saves a picture of the
// view with sixteen universes.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <array>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "channels/SViews.h"
#include "channels/VelaChanViewFrame.h"
#include "dmx/DmxAdapter.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "platform/Rounding.h"

using namespace vela;

namespace {

using vela::bench::CoreShareWhileTicking;
using vela::bench::CpuSeconds;

constexpr int kFrames = 200;
constexpr int kRate = 44;

// CPU milliseconds per call of Frame, over kFrames calls.
double CpuPerFrame(const std::function<void()>& Frame) {
  for (int i = 0; i < 10; ++i) Frame();  // warm up
  const double cpu = CpuSeconds();
  for (int i = 0; i < kFrames; ++i) Frame();
  return (CpuSeconds() - cpu) * 1000.0 / kFrames;
}

// Percent of a core while Frame runs kRate times a second for two seconds.
double CpuAtRate(const std::function<void()>& Frame) {
  return 100.0 * CoreShareWhileTicking(Frame, 1000 / kRate, 2000, Qt::PreciseTimer);
}

// New levels for every channel of every block: all of them differ from the
// frame before.
void NextLevels(TDmxArea& Area, int Frame) {
  std::array<uint8_t, 512> levels{};
  for (int b = 0; b < Area.Numblocks(); ++b) {
    for (int c = 0; c < 512; ++c) levels[c] = static_cast<uint8_t>(c * 7 + b * 13 + Frame * 3 + 1);
    int index = 0;
    Area.Block(b)->CopyFromBuf(levels, index);
  }
}

// The baseline: a widget that shows an image, and a plain QPainter fill of
// the cells into that image.
class TPlainCells : public QWidget {
 public:
  explicit TPlainCells(const std::vector<QRect>& Cells, const std::vector<uint16_t>& Channels)
      : fCells(Cells), fChannels(Channels) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void Draw(TDmxArea& Area, TChanFormat Format) {
    if (fImage.size() != size()) fImage = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    fImage.fill(Qt::black);
    QPainter p(&fImage);
    p.setFont(font());
    const QFontMetrics metrics(font());
    const int th = metrics.height();
    const int box = metrics.horizontalAdvance(QStringLiteral("100"));
    for (size_t i = 0; i < fCells.size(); ++i) {
      const QRect& r = fCells[i];
      const uint16_t c = fChannels[i];
      p.setPen(Qt::white);
      p.drawRect(r.adjusted(-1, -1, 0, 0));
      p.fillRect(r, Qt::black);
      p.fillRect(QRect(r.left(), r.top(), r.width(), th), QColor(128, 128, 128));
      p.drawText(QRect(r.left(), r.top(), r.width(), th), Qt::AlignCenter, QString::number(c));
      const QRect levelBox(r.left() + (r.width() - box) / 2, r.bottom() + 1 - th, box, th);
      p.fillRect(levelBox, Qt::black);
      const uint8_t level = Area.GetFlatLevel(c);
      if (level == 0) continue;
      const QString text = Format == CHF_Pros ? QString::number(RoundHalfEven(level * 100 / 255.0))
                                              : QString::number(level, Format == CHF_Hex ? 16 : 10).toUpper();
      p.setPen(QColor(255, 255, 0));
      p.drawText(QRect(r.left(), levelBox.top(), r.width(), th), Qt::AlignHCenter | Qt::AlignVCenter, text);
    }
  }

 protected:
  void paintEvent(QPaintEvent* Event) override {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(Event->rect(), fImage, Event->rect());
  }

 private:
  std::vector<QRect> fCells;
  std::vector<uint16_t> fChannels;
  QImage fImage;
};

void Run(int Blocks, const QString& Shot) {
  TDmxAdapter* device = SNew<TDmxAdapter>();
  device->SetName(QStringLiteral("Bench"));
  TDmxArea* area = device->EnsureOutArea(Blocks, false);
  for (int b = 0; b < Blocks; ++b) area->Block(b)->SetEnabled(true);
  {
    TVelaChanFrame frame;
    QFont font = frame.font();
    font.setPixelSize(11);  // the output map's font
    frame.setFont(font);
    frame.resize(846, 548);
    frame.SetOwnerObject(area);
    frame.SetOutputOnly(true);
    frame.Timer1->stop();  // the frames are driven here
    frame.show();
    QApplication::processEvents();
    TChannelview* view = frame.ChannelBox;
    int n = 0;
    auto viewFrame = [&] {
      NextLevels(*area, ++n);
      frame.UpdateLevels();
      view->repaint();
    };
    const double viewMs = CpuPerFrame(viewFrame);
    const double viewRate = CpuAtRate(viewFrame);
    if (!Shot.isEmpty()) view->grab().save(Shot);

    // The same visible cells, drawn plainly.
    std::vector<QRect> cells;
    std::vector<uint16_t> channels;
    const TVChannelcoll* layout = view->CurrentChannels();
    for (int i = 0; i < layout->Count(); ++i) {
      const TVXyObject* obj = layout->Object(i);
      if (!obj->IsVisible()) continue;
      const TLayRect& b = obj->ShowBounds();
      cells.emplace_back(QPoint(b.Left, b.Top), QPoint(b.Right, b.Bottom));
      channels.push_back(layout->ChannelAt(i));
    }
    TPlainCells plain(cells, channels);
    plain.setFont(font);
    plain.resize(view->size());
    plain.show();
    QApplication::processEvents();
    auto plainFrame = [&] {
      NextLevels(*area, ++n);
      plain.Draw(*area, view->Chanformat());
      plain.repaint();
    };
    const double plainMs = CpuPerFrame(plainFrame);
    const double plainRate = CpuAtRate(plainFrame);

    std::printf("%d channels (%d visible cells), every level changing:\n", Blocks * 512,
                static_cast<int>(cells.size()));
    std::printf("  channel view:        %.3f ms CPU a frame, %.1f %% of a core at %d Hz\n", viewMs, viewRate, kRate);
    std::printf("  plain QPainter fill: %.3f ms CPU a frame, %.1f %% of a core at %d Hz\n", plainMs, plainRate, kRate);
    std::printf("  view / plain: %.2f a frame, %.2f at %d Hz\n", viewMs / plainMs, viewRate / plainRate, kRate);
  }
  FreeObj(device);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InitViewCollection();
  QString shot;
  const QStringList args = app.arguments();
  const int at = args.indexOf(QStringLiteral("--shot"));
  if (at >= 0 && at + 1 < args.size()) shot = args[at + 1];
  Run(1, QString());
  Run(16, shot);
  DoneViewCollection();
  return 0;
}
