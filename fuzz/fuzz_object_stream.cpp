// The object stream reader (Get) over every registered class of the
// framework and the device library. The first byte picks the format version
// and whether objects carry net ids; the rest is the stream. Reading either
// gives an object (or null for type 0 and unknown types) or raises a read
// error, or the assertion of an old-version string length; nothing else.
// An object that was read writes out and reads back, and from then on its
// written form stays the same. (The first reading may lower a collection's
// capacity that the stream's size cannot back; that changes only the
// capacity field, never the length.)
#include <QBuffer>

#include "FuzzSupport.h"
#include "framework/sobjects.h"
#include "framework/sstreams.h"
#include "platform/Assertion.h"

using namespace vela;

namespace {

QByteArray Write(TSobject* Obj, bool UseNetid) {
  QByteArray bytes;
  {
    auto* out = new QBuffer(&bytes);
    out->open(QIODevice::WriteOnly);
    TSWriter writer(out, 1024, R_ObjCopy, EV_6);
    writer.UseNetid = UseNetid;
    writer.Put(Obj);
  }
  return bytes;
}

// Reads one object; null when the stream is refused.
TSOwned<TSobject> Read(const QByteArray& Bytes, TKeaStreamVersion Version, bool UseNetid, bool& Refused) {
  auto* in = new QBuffer;
  in->setData(Bytes);
  in->open(QIODevice::ReadOnly);
  TSReader reader(in, 1024, R_ObjCopy, Version);
  reader.UseNetid = UseNetid;
  Refused = false;
  try {
    return TSOwned<TSobject>(reader.Get());
  } catch (const EStreamReadError&) {
  } catch (const EVelaAssertion&) {
  }
  Refused = true;
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::SetUp();
  fuzz::TFuzzInput in(Data, Size);
  const uint8_t settings = in.Byte();
  const auto version = static_cast<TKeaStreamVersion>(settings % (EV_6 + 1));
  const bool useNetid = (settings & 0x80) != 0;
  const auto rest = in.Rest();
  const QByteArray stream(reinterpret_cast<const char*>(rest.data()), static_cast<qsizetype>(rest.size()));

  bool refused = false;
  TSOwned<TSobject> obj = Read(stream, version, useNetid, refused);
  if (!obj) return 0;

  const QByteArray first = Write(obj.get(), useNetid);
  TSOwned<TSobject> copy = Read(first, EV_6, useNetid, refused);
  VELA_FUZZ_CHECK(!refused && copy);
  const QByteArray second = Write(copy.get(), useNetid);
  VELA_FUZZ_CHECK(second.size() == first.size());
  TSOwned<TSobject> again = Read(second, EV_6, useNetid, refused);
  VELA_FUZZ_CHECK(!refused && again);
  VELA_FUZZ_CHECK(Write(again.get(), useNetid) == second);
  return 0;
}
