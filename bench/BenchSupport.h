#pragma once
// What the benchmarks measure with: the process's CPU time and its resident
// memory.
#include <QByteArray>
#include <QFile>
#include <ctime>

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

}  // namespace vela::bench
