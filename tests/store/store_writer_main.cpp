// Writes batches to an embedded store until it is killed: each batch sets the
// same `round` on every one of its documents.
#include <QCoreApplication>

#include "platform/store/embedded/embedded_store.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  store::embedded::EmbeddedStore engine(store::embedded::EmbeddedDatabase::open(QString::fromLocal8Bit(argv[1])));
  for (int round = 1;; ++round) {
    std::vector<store::Write> writes;
    for (int i = 0; i < 500; ++i) {
      writes.push_back({store::Write::Op::Set, QStringLiteral("rounds/doc%1").arg(i),
                        {{QStringLiteral("round"), round}, {QStringLiteral("payload"), QString(200, u'x')}}});
    }
    engine.commitNow(writes);
    if (round == 1) {
      std::fputs("ready\n", stdout);
      std::fflush(stdout);
    }
  }
}
