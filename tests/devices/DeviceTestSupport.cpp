/*
 * Registers the streamable test adapter and holds the stream helpers. StreamBytes writes with an
 * EV_6 file-mode TSWriter, and ReadObject reads back with a TSReader set up the same way.
 */
#include "DeviceTestSupport.h"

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
    TSWriter writer(out, 1024, W_ToFile, EV_6);
    // The block ends the writer's life before bytes is returned.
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

}  // namespace vela::testing
