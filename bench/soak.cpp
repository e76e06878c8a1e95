// Soak: the Device Browser's main window (offscreen) listing the boxes of
// the box simulator, for minutes on end.
//
//   unshare -n sh -c 'ip link set lo up && ip route add 224.0.0.0/4 dev lo src 127.0.0.1 &&
//                     build/bench/bench_soak [--minutes N]'
//
// The simulator runs as a child process: 200 boxes on 127.0.0.10 upward,
// each reporting ten times a second, with 5 % malformed datagrams along
// with the reports. Every 10 s the soak prints the resident memory, the
// datagrams the box manager handled, the rows the list shows and how many
// boxes are alive. At the end: the memory growth after the first minute,
// whether every box stayed listed and alive, and the CPU the tool used per
// 1000 datagrams, against a bare receive loop on the same traffic measured
// right afterwards (the window closed, the simulator still sending).
//
// It runs only in a network namespace of its own (loopback the only
// interface), so nothing reaches a real network.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "BenchSupport.h"
#include "app/TyxBoxesMain.h"
#include "app/VelaApplication.h"
#include "app/VelaImages.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "tyx/TyxBoxes.h"

using namespace vela;

namespace {

using vela::bench::CpuSeconds;
using vela::bench::RssKb;

constexpr int kBoxes = 200;
constexpr int kIntervalMs = 100;
constexpr double kMalformedRate = 0.05;
constexpr int kSampleMs = 10'000;
constexpr int kSettleMs = 60'000;  // memory growth and losses are counted after the first minute
constexpr int kBaselineMs = 20'000;

// Only the loopback interface: a private network namespace.
bool Isolated() {
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
    if (!iface.flags().testFlag(QNetworkInterface::IsLoopBack)) return false;
  return true;
}

// Runs the event loop (sleeping while nothing happens) for Ms.
void RunFor(int Ms) {
  QEventLoop loop;
  QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
  loop.exec();
}

struct TSample {
  double Seconds = 0;
  long RssKb = 0;
  uint64_t Datagrams = 0;
  qint64 Malformed = 0;
  int Rows = 0;
  int Alive = 0;
  double Cpu = 0;
};

class TSoak {
 public:
  TSoak(QString Boxsim, double Minutes) : fBoxsim(std::move(Boxsim)), fMinutes(Minutes) {}

  int Run() {
    if (!StartSimulator()) return 1;
    TMainWindowOptions options;
    options.Net.Interface = QStringLiteral("127.0.0.1");
    options.PredefinedFile = fTemp.filePath(QStringLiteral("VelaBoxes.def"));
    options.SettingsFile = fTemp.filePath(QStringLiteral("settings.ini"));
    fImages = std::make_unique<TImagedata>();
    fWindow = std::make_unique<TBasicVelaAppForm1>(options);
    fWindow->show();
    if (Boxes().OpenError()) {
      std::fprintf(stderr, "the box manager did not start: %s\n", qPrintable(Boxes().OpenErrorText()));
      return 1;
    }
    std::printf("soak: %d simulated boxes, a report every %d ms each, %.0f %% malformed, %.1f minutes\n", kBoxes,
                kIntervalMs, kMalformedRate * 100, fMinutes);
    std::printf("%8s %10s %12s %10s %6s %6s %8s\n", "s", "VmRSS kB", "datagrams", "malformed", "rows", "alive",
                "CPU s");
    QElapsedTimer clock;
    clock.start();
    const qint64 totalMs = static_cast<qint64>(fMinutes * 60'000);
    std::vector<TSample> samples;
    samples.push_back(Sample(clock));
    while (clock.elapsed() < totalMs) {
      RunFor(static_cast<int>(std::min<qint64>(kSampleMs, totalMs - clock.elapsed())));
      samples.push_back(Sample(clock));
      const TSample& s = samples.back();
      std::printf("%8.0f %10ld %12llu %10lld %6d %6d %8.2f\n", s.Seconds, s.RssKb,
                  static_cast<unsigned long long>(s.Datagrams), static_cast<long long>(s.Malformed), s.Rows, s.Alive,
                  s.Cpu);
      std::fflush(stdout);
    }
    fWindow.reset();
    fImages.reset();
    const double bareCpuPer1000 = BareBaseline();
    StopSimulator();
    return Report(samples, bareCpuPer1000);
  }

 private:
  TTyxBoxes& Boxes() { return *fWindow->BoxManager(); }

  TSample Sample(const QElapsedTimer& Clock) {
    TSample s;
    s.Seconds = Clock.elapsed() / 1000.0;
    s.RssKb = RssKb();
    s.Datagrams = Boxes().StatusDatagrams() + Boxes().AnnouncementDatagrams();
    s.Malformed = Boxes().Events().MalformedTotal();
    TVelaBrowser& browser = *fWindow->VelaBrowser1;
    s.Rows = browser.Model()->rowCount(browser.TreeView()->rootIndex());
    for (int i = 0; i < Boxes().BoxCount(); ++i)
      if (TCustomTyxBox* box = Boxes().BoxAt(i); box && box->Alive()) ++s.Alive;
    s.Cpu = CpuSeconds();
    return s;
  }

  bool StartSimulator() {
    fSim.setProgram(fBoxsim);
    fSim.setArguments({QStringLiteral("--boxes"), QString::number(kBoxes), QStringLiteral("--kinds"),
                       QStringLiteral("tyx2,tyx2-100,tyx8"), QStringLiteral("--interval-ms"),
                       QString::number(kIntervalMs), QStringLiteral("--malformed-rate"),
                       QString::number(kMalformedRate), QStringLiteral("--log"), QStringLiteral("/dev/null")});
    fSim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fSim.start();
    if (!fSim.waitForStarted(5000)) {
      std::fprintf(stderr, "cannot start the box simulator %s\n", qPrintable(fBoxsim));
      return false;
    }
    return true;
  }

  void StopSimulator() {
    fSim.terminate();
    if (!fSim.waitForFinished(5000)) fSim.kill();
  }

  // CPU per 1000 datagrams of a socket bound and joined as the manager's
  // status socket, doing nothing with what it reads.
  double BareBaseline() {
    QUdpSocket bare;
    if (!bare.bind(QHostAddress::AnyIPv4, kTyxStatusPort,
                   QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
      return -1;
    if (const std::optional<QNetworkInterface> lo = FindNetInterface(QStringLiteral("127.0.0.1")))
      bare.joinMulticastGroup(QHostAddress(QString::fromLatin1(kTyxStatusGroup)), *lo);
    long received = 0;
    QObject::connect(&bare, &QUdpSocket::readyRead, &bare, [&] {
      char buffer[kTyxReceiveBufferSize];
      QHostAddress source;
      while (bare.hasPendingDatagrams())
        if (bare.readDatagram(buffer, sizeof buffer, &source, nullptr) > 0) ++received;
    });
    RunFor(1000);
    received = 0;
    const double cpu = CpuSeconds();
    RunFor(kBaselineMs);
    return received > 0 ? (CpuSeconds() - cpu) * 1000.0 / static_cast<double>(received) : -1;
  }

  int Report(const std::vector<TSample>& Samples, double BareCpuPer1000) {
    const auto settled =
        std::find_if(Samples.begin(), Samples.end(), [](const TSample& s) { return s.Seconds * 1000 >= kSettleMs; });
    if (settled == Samples.end() || settled == Samples.end() - 1) {
      std::printf("soak: too short for figures after the first minute\n");
      return 0;
    }
    const TSample& first = *settled;
    const TSample& last = Samples.back();
    long low = first.RssKb, high = first.RssKb;
    int fewestRows = kBoxes, fewestAlive = kBoxes;
    for (auto it = settled; it != Samples.end(); ++it) {
      low = std::min(low, it->RssKb);
      high = std::max(high, it->RssKb);
      fewestRows = std::min(fewestRows, it->Rows);
      fewestAlive = std::min(fewestAlive, it->Alive);
    }
    const double datagrams = static_cast<double>(last.Datagrams - first.Datagrams);
    const double cpuPer1000 = datagrams > 0 ? (last.Cpu - first.Cpu) * 1000.0 / datagrams : -1;
    std::printf(
        "soak: memory growth after the first minute: %ld kB (VmRSS %ld kB at %.0f s, %ld kB at %.0f s; "
        "range %ld..%ld kB)\n",
        last.RssKb - first.RssKb, first.RssKb, first.Seconds, last.RssKb, last.Seconds, low, high);
    std::printf("soak: datagrams handled after the first minute: %.0f (%.0f/s), malformed counted in all: %lld\n",
                datagrams, datagrams / (last.Seconds - first.Seconds), static_cast<long long>(last.Malformed));
    std::printf(
        "soak: every box listed and alive at every sample after the first minute: %s (fewest rows %d, "
        "fewest alive %d, of %d)\n",
        fewestRows == kBoxes && fewestAlive == kBoxes ? "yes" : "NO", fewestRows, fewestAlive, kBoxes);
    std::printf("soak: CPU per 1000 datagrams: tool %.1f ms, bare receive loop %.1f ms, tool/bare %.2f\n",
                cpuPer1000 * 1000, BareCpuPer1000 * 1000, BareCpuPer1000 > 0 ? cpuPer1000 / BareCpuPer1000 : -1);
    return fewestRows == kBoxes && fewestAlive == kBoxes ? 0 : 1;
  }

  QString fBoxsim;
  double fMinutes;
  QTemporaryDir fTemp;
  QProcess fSim;
  std::unique_ptr<TImagedata> fImages;
  std::unique_ptr<TBasicVelaAppForm1> fWindow;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  InitVelaUnits();
  TVelaApplication app(argc, argv);
  // Never the user's own settings.
  QStandardPaths::setTestModeEnabled(true);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Soak of the Device Browser against the box simulator."));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("minutes"), QStringLiteral("How long to run (default 10)."), QStringLiteral("N"),
                    QStringLiteral("10")});
  parser.addOption({QStringLiteral("boxsim"), QStringLiteral("The box simulator program."), QStringLiteral("file"),
                    QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tools/boxsim/boxsim"))});
  parser.process(app);
  bool ok = false;
  const double minutes = parser.value(QStringLiteral("minutes")).toDouble(&ok);
  if (!ok || minutes <= 0) {
    std::fprintf(stderr, "--minutes wants a positive number\n");
    return 2;
  }
  if (!Isolated()) {
    std::fprintf(stderr,
                 "run the soak in a network namespace of its own:\n"
                 "  unshare -n sh -c 'ip link set lo up && ip route add 224.0.0.0/4 dev lo src 127.0.0.1 && %s'\n",
                 argv[0]);
    return 2;
  }
  return TSoak(parser.value(QStringLiteral("boxsim")), minutes).Run();
}
