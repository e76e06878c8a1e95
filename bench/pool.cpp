// DMX pool benchmark.
//
//   codec     run-length encoding and decoding of one universe (512 levels):
//             all zero, random, and realistic ramps (fades across dimmer
//             groups of equal levels and a smooth ramp), in ns per universe
//             next to a memcpy of the same 512 bytes in the same run
//   receive   16 universes at 44 Hz (one per pool group) multicast over the
//             loopback interface to the pool protocol (on 127.0.0.1, a free
//             port), each universe changing with every frame, as plain
//             (type 3) and as compressed (type 10) packets; process CPU per
//             second of traffic next to sixteen bare sockets bound and joined
//             the same way that only drain the same datagrams
//
// Loopback only; run it inside `unshare -n` with a multicast route on lo
// (see the README). The figures are medians of several rounds; compare the
// ratios, not the times (noisy machines). The receive runs check that every
// datagram changed its block.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "devices/DeviceTypes.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "framework/sobjects.h"
#include "platform/SocketOptions.h"
#include "pool/VelaProtocol.h"
#include "tyx/TyxBoxes.h"

using namespace vela;

namespace {

using vela::bench::CpuSeconds;

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

// Keeps the compiler from dropping work whose result is not used.
void Touch(const void* Data) { asm volatile("" : : "r"(Data) : "memory"); }

// ---------------------------------------------------------------------------
// Codec

TDmxOneBlock Ramps(int Phase) {
  TDmxOneBlock levels{};
  // 48 dimmer groups of 8 equal channels fading in steps...
  for (int i = 0; i < 384; ++i) levels[i] = static_cast<uint8_t>((i / 8) * 5 + Phase);
  // ...and a smooth ramp over the last 128.
  for (int i = 384; i < kDmxChannels; ++i) levels[i] = static_cast<uint8_t>((i - 384) * 2 + Phase);
  return levels;
}

template <class F>
double NanosPerCall(long Calls, F&& Call) {
  std::vector<double> rounds;
  for (int r = 0; r < kRounds; ++r) {
    const auto start = Clock::now();
    for (long i = 0; i < Calls; ++i) Call();
    rounds.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / Calls);
  }
  return Median(rounds);
}

void Codec() {
  std::mt19937 rng(7);
  TDmxOneBlock random{};
  for (auto& l : random) l = static_cast<uint8_t>(rng());
  const std::pair<const char*, TDmxOneBlock> patterns[] = {
      {"all zero", TDmxOneBlock{}}, {"random", random}, {"ramps", Ramps(0)}};
  constexpr long kCalls = 200'000;

  TDmxOneBlock copy{};
  const double memcpyNs = NanosPerCall(kCalls, [&] {
    std::memcpy(copy.data(), random.data(), kDmxChannels);
    Touch(copy.data());
  });
  std::printf("codec: memcpy of 512 bytes          %7.1f ns per universe\n", memcpyNs);
  for (const auto& [name, levels] : patterns) {
    std::array<uint8_t, kPoolMaxEncodedSize> encoded{};
    const size_t size = RunLengthEncode(levels, encoded);
    const double encodeNs = NanosPerCall(kCalls, [&] {
      RunLengthEncode(levels, encoded);
      Touch(encoded.data());
    });
    TDmxOneBlock decoded{};
    const double decodeNs = NanosPerCall(kCalls, [&] {
      RunLengthDecode(std::span(encoded.data(), size), decoded);
      Touch(decoded.data());
    });
    if (decoded != levels) {
      std::fprintf(stderr, "codec: %s does not decode to itself\n", name);
      std::exit(1);
    }
    std::printf("codec: %-8s (%4zu bytes coded)  encode %7.1f ns (%5.1f x memcpy), decode %7.1f ns (%5.1f x memcpy)\n",
                name, size, encodeNs, encodeNs / memcpyNs, decodeNs, decodeNs / memcpyNs);
  }
}

// ---------------------------------------------------------------------------
// Receive path

constexpr int kUniverses = kPoolGroupCount;
constexpr int kFramesPerSecond = 44;
constexpr int kSeconds = 2;

quint16 FreePort() {
  QUdpSocket probe;
  if (!probe.bind(QHostAddress::LocalHost, 0)) std::abort();
  return probe.localPort();
}

// The datagrams of frame F: universe 1 of every group, levels moving with F.
std::vector<QByteArray> Frame(int F, bool Compressed) {
  std::vector<QByteArray> frame;
  for (int group = 0; group < kUniverses; ++group) {
    TPoolPacketBuffer buffer;
    const size_t size = PackUniverse(buffer, group, 1, 0, Ramps(F + group), Compressed);
    frame.emplace_back(reinterpret_cast<const char*>(buffer.data()), static_cast<qsizetype>(size));
  }
  return frame;
}

// Sends 16 universes at 44 Hz for kSeconds and returns the process CPU
// seconds per second of traffic; Handled counts the datagrams taken.
double Traffic(quint16 Port, bool Compressed, const std::function<long()>& Handled) {
  const QNetworkInterface lo = *FindNetInterface(QStringLiteral("127.0.0.1"));
  QUdpSocket sender;
  if (!sender.bind(QHostAddress(QStringLiteral("127.0.0.40")), 0)) std::abort();
  sender.setMulticastInterface(lo);
  const int frames = kFramesPerSecond * kSeconds;
  std::vector<std::vector<QByteArray>> all;
  for (int f = 0; f < frames; ++f) all.push_back(Frame(f, Compressed));

  const long before = Handled();
  int next = 0;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(1000 / kFramesPerSecond);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (next >= frames) return;
    for (int g = 0; g < kUniverses; ++g)
      sender.writeDatagram(all[static_cast<size_t>(next)][static_cast<size_t>(g)], QHostAddress(PoolGroupAddress(g)),
                           Port);
    ++next;
  });
  QElapsedTimer wall;
  const double cpu = CpuSeconds();
  wall.start();
  timer.start();
  while (next < frames || (Handled() - before < frames * kUniverses && wall.elapsed() < (kSeconds + 1) * 1000))
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);  // the frame timer wakes it
  const double used = CpuSeconds() - cpu;
  const double seconds = wall.elapsed() / 1000.0;
  if (Handled() - before != frames * kUniverses) {
    std::fprintf(stderr, "receive: %ld of %d datagrams taken\n", Handled() - before, frames * kUniverses);
    std::exit(1);
  }
  return used / seconds;
}

double PoolRun(quint16 Port, bool Compressed) {
  TPoolNetOptions options;
  options.Interface = FindNetInterface(QStringLiteral("127.0.0.1"));
  options.Port = Port;
  TSOwned<TVelaPoolProtocol> pool(TVelaPoolProtocol::Create(options));
  if (!pool->DoStartNet()) {
    std::fprintf(stderr, "pool: %s\n", qPrintable(pool->OpenErrorText()));
    std::exit(1);
  }
  long changed = 0;
  TDmxArea* area = pool->OutBlocks();
  for (int g = 0; g < kUniverses; ++g) {
    TDmxBlock* block = area->Block(g);
    block->SetEnabled(true);
    block->SetNetGroup(static_cast<uint16_t>(g));
    block->SetNetUniverse(1);
  }
  area->SetOnBlockChanged([&](TDmxBlock*) { ++changed; });
  return Traffic(Port, Compressed, [&] { return changed; });
}

double BareRun(quint16 Port, bool Compressed) {
  const QNetworkInterface lo = *FindNetInterface(QStringLiteral("127.0.0.1"));
  std::vector<std::unique_ptr<QUdpSocket>> sockets;
  long received = 0;
  for (int g = 0; g < kUniverses; ++g) {
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(QHostAddress::AnyIPv4, Port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
      std::abort();
    ReceiveOnlyJoinedGroups(socket->socketDescriptor());
    socket->setMulticastInterface(lo);
    if (!socket->joinMulticastGroup(QHostAddress(PoolGroupAddress(g)), lo)) std::abort();
    QUdpSocket* s = socket.get();
    QObject::connect(s, &QUdpSocket::readyRead, s, [s, &received] {
      std::array<char, 2048> buffer;
      QHostAddress source;
      while (s->hasPendingDatagrams())
        if (s->readDatagram(buffer.data(), buffer.size(), &source, nullptr) > 0) ++received;
    });
    sockets.push_back(std::move(socket));
  }
  return Traffic(Port, Compressed, [&] { return received; });
}

void Receive() {
  for (const bool compressed : {false, true}) {
    std::vector<double> pool, bare;
    for (int r = 0; r < 3; ++r) {
      pool.push_back(PoolRun(FreePort(), compressed));
      bare.push_back(BareRun(FreePort(), compressed));
    }
    const double p = Median(pool), b = Median(bare);
    std::printf(
        "receive: 16 universes x 44 Hz, %s: pool %5.2f %% CPU, bare sockets %5.2f %% CPU (pool/bare %4.2f, "
        "handling %5.1f us per datagram)\n",
        compressed ? "type 10" : "type 3 ", p * 100, b * 100, p / b, (p - b) * 1e6 / (kUniverses * kFramesPerSecond));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  RegisterFrameworkTypes();
  RegisterDeviceTypes();
  Codec();
  if (!FindNetInterface(QStringLiteral("127.0.0.1"))) {
    std::printf("receive: skipped (no loopback interface with 127.0.0.1)\n");
    return 0;
  }
  Receive();
  return 0;
}
