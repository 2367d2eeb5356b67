#pragma once

// The heap's peak during a piece of work: RssAnon (anonymous resident pages) sampled
// every few milliseconds on a thread of its own. VmHWM would also count the pages of
// the mapped database file, which are not memory the work holds.
#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace bench {

// RssAnon of this process in bytes (Linux; zero elsewhere).
inline double anonResident() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("RssAnon:")) continue;
    const QList<QByteArray> parts = line.simplified().split(' ');
    return parts.size() >= 2 ? parts[1].toDouble() * 1024 : 0;
  }
  return 0;
}

// Samples from construction to stop(); peakAbove() is the highest sample less the first.
class AnonPeak {
 public:
  AnonPeak() : m_start(anonResident()), m_peak(m_start) {
    m_thread = std::thread([this] {
      while (!m_stop.load()) {
        const double now = anonResident();
        double seen = m_peak.load();
        while (now > seen && !m_peak.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  ~AnonPeak() { stop(); }
  AnonPeak(const AnonPeak&) = delete;
  AnonPeak& operator=(const AnonPeak&) = delete;

  void stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  double start() const { return m_start; }
  double peakAbove() const { return std::max(0.0, m_peak.load() - m_start); }

 private:
  double m_start;
  std::atomic<double> m_peak;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace bench
