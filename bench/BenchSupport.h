#pragma once
// What the benchmarks measure with: the process's CPU time and its resident
// memory, and the share of a core a periodic task takes in the event loop.
#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <ctime>
#include <functional>

namespace vela::bench {

// CPU seconds this process has used (all threads).
inline double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Resident memory in kB, or -1 where /proc/self/status has no VmRSS.
inline long RssKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("VmRSS:")) continue;
    bool ok = false;
    const long kb = line.mid(6).trimmed().split(' ').value(0).toLong(&ok);
    return ok ? kb : -1;
  }
  return -1;
}

// The share of a core (1.0: all of it) the process uses while the event loop
// runs for DurationMs with Tick on a timer every IntervalMs.
inline double CoreShareWhileTicking(const std::function<void()>& Tick, int IntervalMs, int DurationMs,
                                    Qt::TimerType Type = Qt::CoarseTimer) {
  QTimer timer;
  timer.setTimerType(Type);
  timer.setInterval(IntervalMs);
  QObject::connect(&timer, &QTimer::timeout, Tick);
  QEventLoop loop;
  QTimer::singleShot(DurationMs, &loop, &QEventLoop::quit);
  const double cpu = CpuSeconds();
  QElapsedTimer wall;
  wall.start();
  timer.start();
  loop.exec();
  timer.stop();
  return (CpuSeconds() - cpu) * 1000.0 / static_cast<double>(wall.elapsed());
}

}  // namespace vela::bench
