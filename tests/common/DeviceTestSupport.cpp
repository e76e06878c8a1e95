#include "common/DeviceTestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QUdpSocket>

#include "framework/sstreams.h"

namespace vela::testing {

VELA_CLASS_IMPL(TTestAdapter, TDmxAdapter)

void RegisterDeviceTestTypes() { RegisterObjType(kTestAdapterType, TTestAdapter::StaticClass()); }

QByteArray StreamBytes(TSobject* Obj) {
  QByteArray bytes;
  auto* out = new QBuffer(&bytes);
  out->open(QIODevice::WriteOnly);
  {
    // The writer lives in this block, so it is destroyed before bytes is returned.
    TSWriter writer(out, 1024, W_ToFile, EV_6);
    writer.Put(Obj);
  }
  return bytes;
}

TSobject* ReadObject(const QByteArray& Bytes) {
  auto* in = new QBuffer;
  in->setData(Bytes);
  in->open(QIODevice::ReadOnly);
  TSReader reader(in, 1024, R_FromFile, EV_6);
  return reader.Get();
}

QByteArray Hex(const char* Text) { return QByteArray::fromHex(Text); }

TOnePortSetup PortRec(TEboxPortMode Mode, TTyxProts Protocol, uint8_t SubNet, uint16_t Universe, bool Offset,
                      uint16_t Size) {
  TOnePortSetup s;
  s.Direction = Mode;
  s.EProtocol = Protocol;
  s.SubNet = SubNet;
  s.Universe = Universe;
  s.fUniverseIsChannel = Offset ? 1 : 0;
  s.DSize = Size;
  return s;
}

TTyxStatusReport PortsReport(const TTyxBox& Box, std::vector<TOnePortSetup> Ports) {
  TTyxStatusReport report;
  report.Mac = Box.BoxMac();
  report.HasPorts = true;
  report.SVersion = {0, 0, 6, 1};
  // Example: a box with 4 ports given 1 record gets 3 disabled ones appended, while a list already
  // as long as NumPorts is kept unchanged.
  if (Ports.size() < static_cast<size_t>(Box.NumPorts()))
    Ports.resize(static_cast<size_t>(Box.NumPorts()), PortRec(P_Disabled, tyxp_none));
  report.Ports = std::move(Ports);
  return report;
}

}  // namespace vela::testing
