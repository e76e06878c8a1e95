// Universes benchmark: what receiving many DMX universes costs.
//
// A sender thread sends 64, 256 and 1024 universes of 512 levels, each 44
// times a second, spread evenly over each 1/44 s, from 127.0.0.31:
//   sACN      to each universe's multicast group on the loopback interface
//             (so run it inside a private network namespace whose loopback
//             carries the multicast route, see below); the receiver joins
//             every group, twenty to a socket: 1024 universes take 52 sockets
//   Art-Net   ArtDmx by unicast to 127.0.0.1, one socket
// The receiver is the real protocol object (parsing, source tracking,
// merging, filling its out blocks) on the main thread's event loop. The
// baseline is a bare receive loop on sockets bound and joined the same way
// (same socket count, groups and receive buffer, on another port) that reads
// each datagram with its source address and discards it. Both take turns in
// every round with the same datagrams; the figures are medians of the rounds.
//
// Printed per load: the receiving thread's CPU per packet (receiver and
// baseline) and their ratio, the share of a core the receiving thread takes,
// and the packets lost: sequence gaps the receiver's sources counted plus
// packets sent but never taken (on loopback these must be 0).
//
//   unshare -n sh -c "ip link set lo up &&
//     ip route add 224.0.0.0/4 dev lo src 127.0.0.1 && build/bench/bench_universes"
//
// `--seconds S` sets the length of each measured phase (default 2),
// `--rounds N` the rounds (default 3), `--quick` is one round of half a
// second, `--only TEXT` runs the loads whose name ("sACN, 1024 universes")
// contains TEXT.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "devices/DeviceTypes.h"
#include "ethernet/ArtNetProtocol.h"
#include "ethernet/SacnProtocol.h"
#include "framework/sobjects.h"
#include "platform/SocketOptions.h"

using namespace vela;

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kSenderIp = (127u << 24) | 31;  // 127.0.0.31
constexpr uint32_t kReceiverIp = (127u << 24) | 1;
constexpr double kFramesPerSecond = 44;
// Datagrams sent together before the sender waits for the next slice of the frame.
constexpr int kSliceSize = 16;
// Where the packers put the fields the sender changes with every frame.
constexpr size_t kSacnSequenceAt = 111;
constexpr size_t kSacnFirstLevelAt = 126;
constexpr size_t kArtSequenceAt = 12;
constexpr size_t kArtFirstLevelAt = 18;

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

enum class TKind { Sacn, ArtNet };

struct TLoad {
  TKind Kind;
  int Universes;
  QString Name() const {
    return QStringLiteral("%1, %2 universes").arg(Kind == TKind::Sacn ? "sACN" : "Art-Net").arg(Universes);
  }
  // The universe numbers as the protocol counts them.
  uint16_t Universe(int Index) const { return static_cast<uint16_t>(Kind == TKind::Sacn ? Index + 1 : Index); }
};

// ---------------------------------------------------------------------------
// Sender

// The datagrams of one load, one per universe, with the sequence numbers of
// one receiving side (each side sees its own unbroken sequence).
class TFrames {
 public:
  explicit TFrames(const TLoad& Load) : fLoad(Load) {
    std::vector<uint8_t> levels(kDmxChannels);
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<uint8_t>(i);
    static const QByteArray name("bench_universes");
    for (int i = 0; i < Load.Universes; ++i) {
      std::vector<uint8_t> datagram(kEtherReceiveLimit);
      size_t size = 0;
      if (Load.Kind == TKind::Sacn) {
        TE131Packet packet;
        packet.Cid.fill(0x5A);
        packet.SourceName = {reinterpret_cast<const uint8_t*>(name.constData()), static_cast<size_t>(name.size())};
        packet.Universe = Load.Universe(i);
        packet.Slots = levels;
        size = PackE131Data(datagram, packet);
      } else {
        TArtDmx packet;
        packet.PortAddress = Load.Universe(i);
        packet.Levels = levels;
        size = PackArtDmx(datagram, packet);
      }
      if (size == 0) std::abort();
      datagram.resize(size);
      fDatagrams.push_back(std::move(datagram));
    }
  }

  // Universe Index's datagram of the next frame.
  const std::vector<uint8_t>& Next(int Index, long Frame) {
    std::vector<uint8_t>& d = fDatagrams[static_cast<size_t>(Index)];
    if (fLoad.Kind == TKind::Sacn) {
      d[kSacnSequenceAt] = static_cast<uint8_t>(Frame);
      d[kSacnFirstLevelAt] = static_cast<uint8_t>(Frame);
    } else {
      d[kArtSequenceAt] = static_cast<uint8_t>(Frame % 255 + 1);  // 1..255
      d[kArtFirstLevelAt] = static_cast<uint8_t>(Frame);
    }
    return d;
  }

 private:
  const TLoad& fLoad;
  std::vector<std::vector<uint8_t>> fDatagrams;
};

// Sends the load at 44 frames a second to Port for Seconds on its own thread.
class TSender {
 public:
  explicit TSender(const TLoad& Load) : fLoad(Load) {
    fSocket = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(kSenderIp);
    in_addr loopback{};
    loopback.s_addr = htonl(kReceiverIp);
    if (fSocket < 0 || bind(fSocket, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        setsockopt(fSocket, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback) != 0) {
      std::perror("sender socket");
      std::exit(1);
    }
  }
  ~TSender() {
    Wait();
    close(fSocket);
  }

  void Start(TFrames& Frames, uint16_t Port, double Seconds) {
    fSent = 0;
    fFailed = 0;
    fDone = false;
    fThread = std::thread([this, &Frames, Port, Seconds] { Run(Frames, Port, Seconds); });
  }
  void Wait() {
    if (fThread.joinable()) fThread.join();
  }
  bool Done() const { return fDone; }
  long Sent() const { return fSent; }
  long Failed() const { return fFailed; }

 private:
  void Run(TFrames& Frames, uint16_t Port, double Seconds) {
    const auto frameTime = std::chrono::duration<double>(1.0 / kFramesPerSecond);
    const auto start = Clock::now();
    const long frames = std::max(1L, std::lround(Seconds * kFramesPerSecond));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(Port);
    const int n = fLoad.Universes;
    for (long frame = 0; frame < frames; ++frame) {
      for (int i = 0; i < n; ++i) {
        if (i % kSliceSize == 0)
          std::this_thread::sleep_until(
              start + std::chrono::duration_cast<Clock::duration>(
                          frameTime * (static_cast<double>(frame) + static_cast<double>(i) / static_cast<double>(n))));
        to.sin_addr.s_addr = htonl(fLoad.Kind == TKind::Sacn ? SacnMulticastAddress(fLoad.Universe(i)) : kReceiverIp);
        const std::vector<uint8_t>& d = Frames.Next(i, frame);
        if (sendto(fSocket, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
            static_cast<ssize_t>(d.size()))
          ++fSent;
        else
          ++fFailed;
      }
    }
    fDone = true;
  }

  const TLoad& fLoad;
  int fSocket = -1;
  std::thread fThread;
  std::atomic<long> fSent{0};
  std::atomic<long> fFailed{0};
  std::atomic<bool> fDone{false};
};

// ---------------------------------------------------------------------------
// Receiving sides

quint16 FreePort() {
  QUdpSocket probe;
  if (!probe.bind(QHostAddress::LocalHost, 0)) std::abort();
  return probe.localPort();
}

QNetworkInterface LoopbackInterface() {
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
    if (iface.flags().testFlag(QNetworkInterface::IsLoopBack)) return iface;
  std::fprintf(stderr, "no loopback interface\n");
  std::exit(1);
}

// The real receiver: a protocol object watching every universe of the load.
class TRealSide {
 public:
  explicit TRealSide(const TLoad& Load) : fLoad(Load) {
    TEtherReceiveOptions options;
    options.Interface = LoopbackInterface();
    options.Port = FreePort();
    if (Load.Kind == TKind::Sacn)
      fReceiver.reset(TSacnProtocol::Create(options));
    else
      fReceiver.reset(TArtNetProtocol::Create(options));
    // The rounds of the other side pause this one longer than a source's time-out.
    fReceiver->Sources().SetSourceTimeoutSeconds(1e6);
    if (!fReceiver->DoStartNet()) Fail();
    for (int i = 0; i < Load.Universes; ++i)
      if (!fReceiver->WatchUniverse(Load.Universe(i))) Fail();
    if (!fReceiver->NetErrorText().isEmpty()) Fail();
  }

  uint16_t Port() const { return fReceiver->Port(); }
  TDmxEtherReceiver& Receiver() { return *fReceiver; }
  // Packets taken, and sequence gaps, over every source of every universe.
  long Taken() const {
    return Sum([](const TDataSource& s) { return static_cast<long>(s.Packets); });
  }
  long Gaps() const {
    return Sum([](const TDataSource& s) { return static_cast<long>(s.PacketsLost); });
  }

 private:
  [[noreturn]] void Fail() {
    std::fprintf(stderr, "%s: %s\n(sACN needs a private network namespace with a multicast route on lo)\n",
                 qPrintable(fLoad.Name()), qPrintable(fReceiver->NetErrorText()));
    std::exit(1);
  }
  template <class Field>
  long Sum(Field F) const {
    long sum = 0;
    for (const uint16_t number : fReceiver->Sources().UniverseNumbers())
      for (const TDataSource& source : fReceiver->Sources().Universe(number)->Sources) sum += F(source);
    return sum;
  }

  const TLoad& fLoad;
  TSOwned<TDmxEtherReceiver> fReceiver;
};

// The baseline: the same socket layout as the receiver's, drained and discarded.
class TBareSide {
 public:
  TBareSide(const TLoad& Load, TDmxEtherReceiver& Like) : fPort(FreePort()) {
    const QNetworkInterface lo = LoopbackInterface();
    for (int i = 0; i < Like.SocketCount(); ++i) {
      auto socket = std::make_unique<QUdpSocket>();
      if (!socket->bind(QHostAddress::AnyIPv4, fPort,
                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        std::abort();
      ReceiveOnlyJoinedGroups(socket->socketDescriptor());
      socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                              Like.Socket(i)->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption));
      QUdpSocket* raw = socket.get();
      QObject::connect(raw, &QUdpSocket::readyRead, raw, [this, raw] {
        std::array<char, kEtherReceiveLimit + 1> buffer;
        QHostAddress source;
        while (raw->hasPendingDatagrams())
          if (raw->readDatagram(buffer.data(), buffer.size(), &source, nullptr) > 0) ++fTaken;
      });
      fSockets.push_back(std::move(socket));
    }
    if (Load.Kind != TKind::Sacn) return;
    auto& sacn = static_cast<TSacnProtocol&>(Like);
    for (int i = 0; i < Load.Universes; ++i) {
      const uint16_t universe = Load.Universe(i);
      const int at = sacn.SocketOfUniverse(universe);
      if (at < 0 ||
          !fSockets[static_cast<size_t>(at)]->joinMulticastGroup(QHostAddress(SacnMulticastAddress(universe)), lo))
        std::abort();
    }
  }

  uint16_t Port() const { return fPort; }
  long Taken() const { return fTaken; }

 private:
  uint16_t fPort;
  std::vector<std::unique_ptr<QUdpSocket>> fSockets;
  long fTaken = 0;
};

// ---------------------------------------------------------------------------
// Measuring

struct TPhase {
  double Cpu = 0;   // the receiving thread's CPU seconds
  double Wall = 0;  // seconds
  long Packets = 0;
  long Lost = 0;
  double CpuMicros() const { return Packets > 0 ? Cpu * 1e6 / static_cast<double>(Packets) : 0; }
  double CoreShare() const { return Wall > 0 ? Cpu / Wall : 0; }
};

// Sends for Seconds to Port while the event loop runs, until every datagram
// sent was taken (or half a second after the sender ended).
TPhase Measure(TSender& Sender, TFrames& Frames, uint16_t Port, double Seconds, const std::function<long()>& Taken) {
  const long before = Taken();
  const auto wall = Clock::now();
  const double cpu = ThreadCpuSeconds();
  Sender.Start(Frames, Port, Seconds);
  // The check wakes the loop every 20 ms on both sides alike; datagrams wake it as they come.
  QEventLoop loop;
  QTimer check;
  Clock::time_point doneAt{};
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (!Sender.Done()) return;
    if (doneAt == Clock::time_point{}) doneAt = Clock::now();
    if (Taken() - before >= Sender.Sent() || Clock::now() - doneAt > std::chrono::milliseconds(500)) loop.quit();
  });
  check.start(20);
  loop.exec();
  TPhase phase;
  phase.Cpu = ThreadCpuSeconds() - cpu;
  phase.Wall = std::chrono::duration<double>(Clock::now() - wall).count();
  Sender.Wait();
  phase.Packets = Taken() - before;
  phase.Lost = Sender.Sent() + Sender.Failed() - phase.Packets;
  return phase;
}

TPhase Median(std::vector<TPhase> Rounds) {
  std::sort(Rounds.begin(), Rounds.end(),
            [](const TPhase& a, const TPhase& b) { return a.CpuMicros() < b.CpuMicros(); });
  return Rounds[Rounds.size() / 2];
}

void Run(const TLoad& Load, double Seconds, int Rounds) {
  TRealSide real(Load);
  TBareSide bare(Load, real.Receiver());
  TFrames realFrames(Load), bareFrames(Load);
  TSender sender(Load);
  std::vector<TPhase> realRounds, bareRounds;
  long lost = 0;
  for (int round = 0; round < Rounds; ++round) {
    const long gaps = real.Gaps();
    TPhase r = Measure(sender, realFrames, real.Port(), Seconds, [&] { return real.Taken(); });
    r.Lost += real.Gaps() - gaps;
    const TPhase b = Measure(sender, bareFrames, bare.Port(), Seconds, [&] { return bare.Taken(); });
    lost += r.Lost + b.Lost;
    realRounds.push_back(r);
    bareRounds.push_back(b);
  }
  const TPhase r = Median(realRounds);
  const TPhase b = Median(bareRounds);
  const QByteArray name = Load.Name().toUtf8();
  const char* n = name.constData();
  std::printf("%s: %.0f packets/s on %d socket(s)\n", n, static_cast<double>(r.Packets) / r.Wall,
              real.Receiver().SocketCount());
  std::printf("%s: receiver %.2f CPU us/packet\n", n, r.CpuMicros());
  std::printf("%s: bare receive loop %.2f CPU us/packet\n", n, b.CpuMicros());
  std::printf("%s: receiver/bare, CPU per packet: %.2f\n", n, r.CpuMicros() / b.CpuMicros());
  std::printf("%s: share of a core, receiver %.3f, bare receive loop %.3f\n", n, r.CoreShare(), b.CoreShare());
  std::printf("%s: packets lost (sequence gaps and never taken, all rounds): %ld\n", n, lost);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  RegisterFrameworkTypes();
  RegisterDeviceTypes();
  const QStringList arguments = QCoreApplication::arguments();
  const auto value = [&](const char* Option) {
    const qsizetype at = arguments.indexOf(QLatin1String(Option));
    return at > 0 ? arguments.value(at + 1) : QString();
  };
  double seconds = 2;
  int rounds = 3;
  if (arguments.contains(QStringLiteral("--quick"))) {
    seconds = 0.5;
    rounds = 1;
  }
  if (const QString s = value("--seconds"); !s.isEmpty()) seconds = s.toDouble();
  if (const QString r = value("--rounds"); !r.isEmpty()) rounds = r.toInt();
  if (seconds <= 0 || rounds <= 0) {
    std::fprintf(stderr, "usage: bench_universes [--quick] [--seconds S] [--rounds N] [--only TEXT]\n");
    return 2;
  }
  const QString only = value("--only");

  std::vector<TLoad> loads;
  for (const TKind kind : {TKind::Sacn, TKind::ArtNet})
    for (const int n : {64, 256, 1024}) loads.push_back({kind, n});
  std::erase_if(loads, [&](const TLoad& Load) { return !Load.Name().contains(only); });
  if (loads.empty()) {
    std::fprintf(stderr, "no load matches %s\n", qPrintable(only));
    return 2;
  }
  std::printf(
      "universes of 512 levels at %.0f Hz from one sender thread; receiving thread's CPU, medians of %d "
      "round(s) of %.1f s\n",
      kFramesPerSecond, rounds, seconds);
  for (const TLoad& load : loads) Run(load, seconds, rounds);
  return 0;
}
