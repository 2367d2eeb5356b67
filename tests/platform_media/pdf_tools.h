#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A PDF written to a temporary file and read back with poppler's command-line tools.
class PdfFile {
 public:
  explicit PdfFile(const QByteArray& bytes);

  struct Word {
    QString text;
    QRectF box;  // points from the page's top-left corner
  };

  // The text of one page (from 1) or of all pages (0), NFKC-normalised so that
  // ligature glyphs read as their letters.
  QString text(int page = 0) const;
  QList<Word> words(int page) const;
  // The first word equal to `text` on `page`; an empty box when there is none.
  QRectF wordBox(int page, const QString& text) const;
  int pageCount() const;
  QSizeF pageSize(int page) const;  // points
  QString fonts() const;            // pdffonts' table
  // The page rendered at `dpi` dots per inch.
  QImage render(int page, int dpi = 72) const;

 private:
  QString run(const QString& program, const QStringList& arguments) const;

  QTemporaryDir m_dir;
  QString m_path;
};

}  // namespace testsupport
