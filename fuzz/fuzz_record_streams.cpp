// The framework's record streams (data, status and object streams through
// HandleNetStream) and a network object's data and status records, read
// into a small tree: a root holding a box manager with boxes, a plain object
// and a real-time object, all with net ids. The first byte picks the command,
// the next two the target's net id and the index; the rest is the stream.
// Nothing raises out of the readers, and every object stays owned by the
// object that holds it.
#include <QBuffer>
#include <array>

#include "FuzzSupport.h"
#include "framework/NetStreams.h"
#include "framework/velaobject.h"
#include "tyx/TyxBoxes.h"

using namespace vela;

namespace {

enum : int { Cmd_VelanetData = -1, Cmd_VelanetStatus = -2, Cmd_Unknown = 4999 };

constexpr std::array<int, 9> kCommands = {NC_Inserted,      NC_Insert,         NC_InsertAt,
                                          NC_CommandObject, NC_SetField,       NC_Status,
                                          Cmd_VelanetData,  Cmd_VelanetStatus, Cmd_Unknown};

bool OwnersConsistent(TVelaObject* Obj) {
  for (int i = 0; i < Obj->Subcount(); ++i) {
    TVelaObject* sub = Obj->Sub(i);
    if (!sub || sub->SOwner() != Obj || !OwnersConsistent(sub)) return false;
  }
  return true;
}

// Root (1) > manager (2) > dummies (3, 4), WAN box (5); root > plain (6) > real-time object (7).
TVelaObject* ReceivingTree(TTyxBoxes*& Manager) {
  auto* root = SNew<TVelaObject>();
  root->SetName(QStringLiteral("root"));
  root->SetNetId(1);
  root->CreateStdSubs();
  Manager = TTyxBoxes::Create(true);
  Manager->SetNetId(2);
  Manager->AddTyx2()->SetIP(0x7F000005);
  for (int i = 0; i < Manager->BoxCount(); ++i) Manager->BoxAt(i)->SetNetId(static_cast<uint32_t>(3 + i));
  root->SInsert(Manager, false);
  auto* plain = SNew<TVelaObject>();
  plain->SetName(QStringLiteral("plain"));
  plain->SetNetId(6);
  plain->CreateStdSubs();
  root->SInsert(plain, false);
  auto* realTime = SNew<TRealTime>();
  realTime->SetNetId(7);
  plain->SInsert(realTime, false);
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::SetUp();
  fuzz::TFuzzInput in(Data, Size);
  const int command = kCommands[in.Byte() % kCommands.size()];
  const uint32_t serverId = in.Byte() % 9;
  const int index = static_cast<int8_t>(in.Byte());
  const auto rest = in.Rest();

  TTyxBoxes* manager = nullptr;
  TSOwned<TVelaObject> root(ReceivingTree(manager));
  auto* stream = new QBuffer;
  stream->setData(reinterpret_cast<const char*>(rest.data()), static_cast<qsizetype>(rest.size()));
  stream->open(QIODevice::ReadOnly);
  if (command == Cmd_VelanetData || command == Cmd_VelanetStatus) {
    std::unique_ptr<QBuffer> owned(stream);
    if (command == Cmd_VelanetData)
      manager->HandleDataStream(*owned, index);
    else
      manager->HandleStatusStream(*owned, index);
  } else {
    HandleNetStream(*root, stream, serverId, index, command);
  }
  VELA_FUZZ_CHECK(OwnersConsistent(root.get()));
  return 0;
}
