#pragma once

// A 16 ms timer (a frame) ticking on this thread while work runs: the longest gap
// between two of its ticks says how long the event loop stood still.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace bench {

class FrameGaps {
 public:
  FrameGaps() {
    m_frame.setTimerType(Qt::PreciseTimer);
    m_frame.setInterval(16);
    QObject::connect(&m_frame, &QTimer::timeout, [this] {
      m_longest = std::max(m_longest, sinceTickMs());
      m_sinceTick.restart();
    });
    m_sinceTick.start();
    m_frame.start();
  }

  // Stops the timer; the longest gap in milliseconds, the one still open included.
  double stop() {
    m_longest = std::max(m_longest, sinceTickMs());
    m_frame.stop();
    return m_longest;
  }

 private:
  double sinceTickMs() const { return static_cast<double>(m_sinceTick.nsecsElapsed()) / 1e6; }

  QTimer m_frame;
  QElapsedTimer m_sinceTick;
  double m_longest = 0;
};

}  // namespace bench
