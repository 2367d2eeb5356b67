// Saves documents one batch at a time under a file-size limit (argv[2] bytes) until
// a save fails: prints "saved <id>" after each save that returned, then "failed "
// and the store's error, and ends normally.
#include <sys/resource.h>

#include <QCoreApplication>
#include <cstdio>

#include "platform/core/errors.h"
#include "platform/core/file_size_signal.h"
#include "platform/store/embedded/embedded_store.h"

int main(int argc, char** argv) {
  // As the program does at start.
  platform::ignoreFileSizeLimitSignal();
  QCoreApplication app(argc, argv);
  if (argc < 3) return 2;
  store::embedded::EmbeddedStore engine(store::embedded::EmbeddedDatabase::open(QString::fromLocal8Bit(argv[1])));
  const rlim_t limit = std::strtoull(argv[2], nullptr, 10);
  const rlimit size{limit, limit};
  if (setrlimit(RLIMIT_FSIZE, &size) != 0) return 3;
  for (int round = 1; round < 100000; ++round) {
    std::vector<store::Write> writes;
    for (int i = 0; i < 20; ++i) {
      writes.push_back({store::Write::Op::Set, QStringLiteral("rounds/r%1-%2").arg(round).arg(i),
                        {{QStringLiteral("round"), round}, {QStringLiteral("payload"), QString(400, u'x')}}});
    }
    try {
      engine.commitNow(writes);
    } catch (const platform::AppException& e) {
      std::printf("failed %s\n", e.what());
      return 0;
    }
    for (int i = 0; i < 20; ++i) std::printf("saved r%d-%d\n", round, i);
    std::fflush(stdout);
  }
  return 4;
}
