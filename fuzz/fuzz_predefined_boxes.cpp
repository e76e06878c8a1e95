// The INI reader behind the predefined boxes file, and the manager reading
// that file. The input is the file. Every section, key and value reads
// without harm; the WAN boxes a manager takes from the file, written back
// into it, come back the same (addresses, channel ranges, order) in a fresh
// manager.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <tuple>
#include <vector>

#include "FuzzSupport.h"
#include "platform/IniFile.h"
#include "tyx/TyxBoxes.h"

using namespace vela;

namespace {

const QString kSection = QStringLiteral("WanBoxes");

QString FilePath() {
  // Saving syncs the file; in memory that costs nothing.
  static const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/vela-fuzz-XXXXXX")
                                                                        : QDir::tempPath() + "/vela-fuzz-XXXXXX";
  static QTemporaryDir dir(base);
  return dir.filePath(QStringLiteral("VelaBoxes.def"));
}

using TWanBox = std::tuple<uint32_t, uint16_t, uint16_t, uint16_t, uint16_t>;

std::vector<TWanBox> WanBoxes(const TTyxBoxes& Boxes) {
  std::vector<TWanBox> list;
  for (int i = 0; i < Boxes.BoxCount(); ++i) {
    const TCustomTyxBox* box = Boxes.BoxAt(i);
    if (!box || !box->WanBox() || !box->InheritsFrom(TTyxBox::StaticClass())) continue;
    const TChRange& range = static_cast<const TTyxBox*>(box)->ChRange();
    list.emplace_back(box->IP(), range[0].Min, range[0].Max, range[1].Min, range[1].Max);
  }
  return list;
}

void ReadEverything(const QString& Path) {
  TIniFile ini(Path);
  VELA_FUZZ_CHECK(ini.Load());
  for (const QString& section : ini.Sections()) {
    VELA_FUZZ_CHECK(ini.SectionExists(section));
    for (const QString& key : ini.Keys(section)) {
      (void)ini.ReadString(section, key, QString());
      (void)ini.ReadInteger(section, key, -1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::SetUp();
  const QString path = FilePath();
  {
    QFile file(path);
    VELA_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size));
  }
  ReadEverything(path);

  TSOwned<TTyxBoxes> first(TTyxBoxes::Create(true));
  VELA_FUZZ_CHECK(first->LoadPredefined(path, kSection));
  const std::vector<TWanBox> loaded = WanBoxes(*first);
  VELA_FUZZ_CHECK(first->StorePredefined(path, kSection));
  ReadEverything(path);

  TSOwned<TTyxBoxes> second(TTyxBoxes::Create(true));
  VELA_FUZZ_CHECK(second->LoadPredefined(path, kSection));
  VELA_FUZZ_CHECK(WanBoxes(*second) == loaded);
  return 0;
}
