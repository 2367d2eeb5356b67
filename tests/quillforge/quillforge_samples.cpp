// Writes the test fixtures as .docx files into a folder, for opening them in a word
// processor (tools/docx_check.sh).
#include <QDir>
#include <QFile>
#include <cstdio>

#include "fixtures.h"
#include "quillforge/docx_generator.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quillforge_samples <output folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(".")) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.path()));
    return 1;
  }
  const quillforge::DocxGenerator generator("Arial", 22);
  for (const fixtures::NamedDocument& fixture : fixtures::samples()) {
    QFile file(folder.filePath(fixture.name + ".docx"));
    if (!file.open(QIODevice::WriteOnly) || file.write(generator.generate(fixture.document)) < 0) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
      return 1;
    }
    std::printf("%s\n", qPrintable(file.fileName()));
  }
  return 0;
}
