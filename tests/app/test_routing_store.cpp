// The routing file between runs: where it lives, written when the routing
// changes (not more than once a second), a damaged one put aside with one
// notice, and a source whose box is never heard dropped with a notice.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "app/RoutingStore.h"
#include "common/LoopbackNet.h"
#include "common/QtPrinters.h"
#include "dmx/DmxBlock.h"
#include "tyx/TyxBoxes.h"

namespace vela::testing {
namespace {

class RoutingStore : public ::testing::Test {
 protected:
  void SetUp() override {
    fBoxes = TTyxBoxes::Create(false);
    TTyxBox* wan = fBoxes->AddTyx2();
    fBoxes->SetBoxIp(wan, QStringLiteral("127.0.0.44"));
    fFile = fDir.filePath(QStringLiteral("vela.routing"));
  }
  void TearDown() override {
    // The store was built on *fBoxes, so it is dropped before the manager is freed.
    fStore.reset();
    FreeObj(fBoxes);
  }
  // The address must match the one SetUp gives the box; index 0 is the first in block.
  TDmxBlock* WanBlock() { return FindRoutingBlock(*fBoxes, {QStringLiteral("wan 127.0.0.44"), RA_In, 0}); }
  // Each call replaces the store and empties the collected notices, so what is gathered afterwards
  // belongs to this one start.
  TRoutingStore& Store() {
    fStore = std::make_unique<TRoutingStore>(*fBoxes, fFile);
    fNotices.clear();
    fDamaged.clear();
    fStore->OnNotice = [this](const QString& Text) { fNotices << Text; };
    fStore->OnDamaged = [this](const QString& Text) { fDamaged << Text; };
    return *fStore;
  }
  // A damaged file is kept aside under the routing file's name followed by ".damaged-" and a
  // suffix.
  QStringList Aside() const {
    return QDir(fDir.path()).entryList({QStringLiteral("vela.routing.damaged-*")}, QDir::Files);
  }
  void Write(const QByteArray& Bytes) {
    QFile file(fFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Bytes);
  }
  QByteArray Read() const {
    QFile file(fFile);
    // A missing or unreadable file reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir fDir;
  QString fFile;
  TTyxBoxes* fBoxes = nullptr;
  std::unique_ptr<TRoutingStore> fStore;
  QStringList fNotices, fDamaged;
};

TEST_F(RoutingStore, LivesBesideTheSettingsFile) {
  EXPECT_EQ(TRoutingStore::FileFor(QStringLiteral("/home/op/show/vela.ini")),
            QStringLiteral("/home/op/show/vela.routing"));
}

TEST_F(RoutingStore, AChangeIsWrittenWithinASecondAndReadAtTheNextStart) {
  Store().Start();
  WanBlock()->SetEnabled(true);
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(fFile); }, 2000));
  const std::optional<TRouting> written = ReadRouting(Read());
  ASSERT_TRUE(written);
  ASSERT_EQ(written->size(), 1u);
  EXPECT_TRUE(written->front().Enabled);
  fStore->Stop();

  // The next run: a fresh manager with the same WAN box.
  FreeObj(fBoxes);
  SetUp();
  ASSERT_FALSE(WanBlock()->Enabled());
  Store().Start();
  EXPECT_TRUE(WanBlock()->Enabled());
  EXPECT_TRUE(fNotices.isEmpty());
}

TEST_F(RoutingStore, ADamagedFileIsPutAsideAndSaidOnce) {
  WanBlock()->SetEnabled(true);
  const QByteArray good = WriteRouting(CollectRouting(*fBoxes));
  WanBlock()->SetEnabled(false);
  std::vector<QByteArray> damaged;
  // Truncated copies every 7 bytes, starting with the empty file (n = 0) and stopping short of the
  // full length.
  for (qsizetype n = 0; n < good.size(); n += 7) damaged.push_back(good.left(n));
  QByteArray newer = good;
  // A full-length copy with byte 8 set to 9.
  newer[8] = 9;
  damaged.push_back(newer);
  // A fixed seed gives the same 300 bytes of noise on every run.
  std::mt19937 random(11);
  QByteArray noise(300, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  damaged.push_back(noise);
  for (const QByteArray& bytes : damaged) {
    SCOPED_TRACE(bytes.toHex().toStdString());
    Write(bytes);
    Store().Start();
    EXPECT_FALSE(WanBlock()->Enabled()) << "nothing of it is read";
    const QStringList aside = Aside();
    ASSERT_EQ(aside.size(), 1);
    // The damaged bytes must no longer sit at the routing file's path.
    EXPECT_FALSE(QFile::exists(fFile) && Read() == bytes);
    QFile kept(QDir(fDir.path()).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
    ASSERT_EQ(fNotices.size(), 1);
    EXPECT_TRUE(fNotices.first().contains(QStringLiteral("could not be read"))) << fNotices.first().toStdString();
    EXPECT_TRUE(fNotices.first().contains(aside.first()));
    EXPECT_EQ(fDamaged, QStringList{QStringLiteral("Routing file damaged, kept aside: starting without routing")});
    fStore->Stop();
    // The routing, empty, is written anew.
    EXPECT_TRUE(ReadRouting(Read()));
    // Removing the kept copy lets the next case expect exactly one file aside again.
    kept.remove();
  }
}

TEST_F(RoutingStore, ASourceWhoseBoxIsNeverHeardIsDroppedWithANotice) {
  const TRoutingPath target{QStringLiteral("wan 127.0.0.44"), RA_In, 0};
  const TRoutingPath source{QStringLiteral("box 02:56:4C:00:00:0A"), RA_Out, 1};
  // Indexes are stored from zero and shown from one: source block 1 appears as "out block 2" and
  // target block 0 as "in block 1" in the notice below.
  Write(WriteRouting({{target, true, 0, 0, {{source, 1, 1, 512, 0, 0}}}}));
  TRoutingStore& store = Store();
  // 300 ms here is what the notice shows as "0.3 s".
  store.RelinkMs = 300;
  store.Start();
  EXPECT_TRUE(WanBlock()->Enabled());
  ASSERT_EQ(store.Pending().size(), 1u);
  // Until then the file keeps it.
  store.SaveIfChanged();
  EXPECT_EQ(ReadRouting(Read())->front().Sources.size(), 1u);
  ASSERT_TRUE(WaitUntil([&] { return store.Pending().empty(); }, 2000));
  EXPECT_EQ(fNotices, QStringList{QStringLiteral("Routing: the source box 02:56:4C:00:00:0A out block 2 of wan "
                                                 "127.0.0.44 in block 1 was not heard within 0.3 s; it is dropped")});
  store.Stop();
  // After the drop, the saved target has no sources left.
  EXPECT_TRUE(ReadRouting(Read())->front().Sources.empty());
}

}  // namespace
}  // namespace vela::testing
