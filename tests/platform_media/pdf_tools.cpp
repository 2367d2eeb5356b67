/*
 * Wraps a PDF byte array in a temporary file and answers test questions about it by running
 * poppler's command-line tools and parsing their standard output. The constructor writes the file
 * once, and every query then starts a fresh process through run(), so nothing is cached between
 * calls. Text-producing queries are NFKC-normalised so that they compare equal to plain strings.
 * Failures are not reported: a tool that fails to start or prints nothing yields empty text, zero
 * counts, empty boxes or a null image.
 */
#include "pdf_tools.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace testsupport {

// m_path is built from m_dir in the initialiser list, which works only because m_dir is declared
// before m_path in the class.
PdfFile::PdfFile(const QByteArray& bytes) : m_path(m_dir.filePath(QStringLiteral("document.pdf"))) {
  QFile file(m_path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

QString PdfFile::run(const QString& program, const QStringList& arguments) const {
  QProcess process;
  process.start(program, arguments);
  // Waits at most 120 seconds, then returns whatever output the tool has produced by then; the
  // exit code is not checked.
  process.waitForFinished(120000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

QString PdfFile::text(int page) const {
  QStringList arguments;
  if (page > 0) arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
  // The trailing "-" makes pdftotext write to standard output instead of a file.
  arguments << QStringLiteral("-enc") << QStringLiteral("UTF-8") << m_path << QStringLiteral("-");
  return run(QStringLiteral("pdftotext"), arguments).normalized(QString::NormalizationForm_KC);
}

QList<PdfFile::Word> PdfFile::words(int page) const {
  const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                                         QStringLiteral("-l"), QString::number(page), m_path,
                                                         QStringLiteral("-")});
  // Matches one word element of pdftotext's -bbox HTML, capturing the four corner coordinates and
  // the raw text.
  static const QRegularExpression word(QStringLiteral(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  QList<Word> result;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
    const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
    // The word text is still HTML-escaped, so it is decoded here, for example "&amp;" becomes "&".
    const QString text = QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText();
    result.append(Word{text.normalized(QString::NormalizationForm_KC), QRectF(topLeft, bottomRight)});
  }
  return result;
}

QRectF PdfFile::wordBox(int page, const QString& text) const {
  // Each call reruns pdftotext on the page; the comparison is against NFKC-normalised text, so
  // `text` must be in that form to match.
  for (const Word& word : words(page)) {
    if (word.text == text) return word.box;
  }
  return {};
}

int PdfFile::pageCount() const {
  static const QRegularExpression pages(QStringLiteral(R"(Pages:\s+(\d+))"));
  // When the output has no "Pages:" line, toInt on the empty capture gives 0.
  return pages.match(run(QStringLiteral("pdfinfo"), {m_path})).captured(1).toInt();
}

QSizeF PdfFile::pageSize(int page) const {
  // Matches the first "size: W x H pts" line; with no match the result is QSizeF(0, 0).
  static const QRegularExpression size(QStringLiteral(R"(size:\s+([\d.]+) x ([\d.]+) pts)"));
  const auto m = size.match(run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                            QString::number(page), m_path}));
  return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

QString PdfFile::fonts() const { return run(QStringLiteral("pdffonts"), {m_path}); }

QImage PdfFile::render(int page, int dpi) const {
  // With -singlefile pdftoppm writes exactly prefix + ".png", and each call overwrites the
  // previous render in the same directory.
  const QString prefix = m_dir.filePath(QStringLiteral("page"));
  run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                   QString::number(page), QStringLiteral("-l"), QString::number(page),
                                   QStringLiteral("-singlefile"), m_path, prefix});
  return QImage(prefix + QStringLiteral(".png"));
}

}  // namespace testsupport
