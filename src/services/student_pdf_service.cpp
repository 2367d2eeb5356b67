/*
 * Builds two PDF layouts from the arguments alone: one member's sheet, and the club's member list
 * split into groups by grade and age category. individualDocument and groupDocument each return a
 * laid-out document. The build functions turn it into PDF bytes, the print functions hand it to
 * the system print service under the file name as job name, and the save functions pass the bytes
 * to savePdf, which asks the user for a path and writes there. Both layouts rely on value() to
 * show blank texts as kNotFilled and share the page footer; groupDocument sizes its tables'
 * columns once through groupColumnWidths.
 */
#include "services/student_pdf_service.h"

#include <QHash>
#include <algorithm>

#include "models/belt_grades.h"
#include "models/text_rules.h"
#include "platform/pdf/document.h"
#include "platform/pdf/table.h"
#include "platform/system/system_services.h"

namespace services {

namespace {

using models::Student;
namespace text = models::text;

// Shown for every blank value, and as the grade part of a group key when the member's grade is
// blank.
const QString kNotFilled = QStringLiteral("Non renseigne");
const QColor kBorderColour(0xBD, 0xBD, 0xBD);
const QColor kTitleFill(0xEE, 0xEE, 0xEE);
const QColor kHeaderFill(0xE0, 0xE0, 0xE0);
// Positions in the group list's headers; groupColumnWidths sizes these two columns apart from the
// others, so they must match the header and row order.
constexpr qsizetype kNumberColumn = 0;
constexpr qsizetype kNameColumn = 1;

QString statusText(bool active) { return active ? QStringLiteral("Actif") : QStringLiteral("Inactif"); }

// Used as the footer of both documents, e.g. "Page 2 / 5" on the second of five pages.
pdf::Element pageFooter(const pdf::PageContext& page) {
  return pdf::text(QStringLiteral("Page %1 / %2").arg(page.pageNumber).arg(page.pageCount),
                   {.size = 7, .align = pdf::TextAlign::Right});
}

// One titled table of the group list; members stay in the sorted order in which they joined, and
// point into the students vector given to groupDocument, so they are valid only while it lives.
struct Group {
  QString key;
  std::vector<const Student*> members;
};

}  // namespace

// ---- Rules ----

std::int64_t StudentPdfService::calculateAge(const QDate& birthDate, const QDate& today) {
  return models::calculateAgeAtLeastZero(birthDate, today);
}

// Trims first, so "  Dupont " gives "Dupont" and a value of only spaces gives kNotFilled.
QString StudentPdfService::value(const QString& text) {
  const QString trimmed = text::trimmed(text);
  return trimmed.isEmpty() ? kNotFilled : trimmed;
}

// Above 17 means 18 or more: a member who is 17 on `today` is "Mineur", and "Adulte" from the day
// they turn 18.
QString StudentPdfService::category(const Student& student, const QDate& today) {
  return calculateAge(student.birthDate.date(), today) > 17 ? QStringLiteral("Adulte") : QStringLiteral("Mineur");
}

// Replaces characters one for one, so the length is kept; for example "A/B: C" becomes "A_B_ C".
QString StudentPdfService::safeFileName(const QString& name) {
  QString safe = name;
  for (QChar& c : safe) {
    // The characters Windows refuses in a file name; control characters too, which
    // no file system shows sensibly.
    if (QStringView(u"<>:\"/\\|?*").contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F) c = u'_';
  }
  // Trimming comes after the replacement, so a tab at either end has already become "_" and is
  // kept; only a name that trims to nothing falls back to "eleves".
  safe = text::trimmed(safe);
  return safe.isEmpty() ? QStringLiteral("eleves") : safe;
}

// Also the individual document's title and its print job name.
QString StudentPdfService::individualFileName(const Student& student) {
  return QStringLiteral("Fiche_") + safeFileName(student.fullName()) + QStringLiteral(".pdf");
}

// Also the group document's title and its print job name.
QString StudentPdfService::groupFileName(const models::Club& club) {
  return QStringLiteral("Liste_eleves_") + safeFileName(club.name) + QStringLiteral(".pdf");
}

// ---- Member sheet ----

pdf::Element StudentPdfService::sectionTitle(const QString& title) {
  return pdf::box(pdf::text(title, {.bold = true}),
                  {.padding = pdf::EdgeInsets::all(7), .margin = {0, 10, 0, 6}, .fill = kTitleFill});
}

// An empty header list, so the table is only the given rows; each row here holds two label and
// value pairs, giving four columns.
pdf::Element StudentPdfService::infoTable(const QList<QStringList>& rows) {
  return pdf::textTable({}, rows,
                        {.headerStyle = {.size = 8},
                         .cellStyle = {.size = 8},
                         .cellPadding = pdf::EdgeInsets::all(5),
                         .border = pdf::TableBorder::all(0.5, kBorderColour)});
}

pdf::LaidOutDocument StudentPdfService::individualDocument(const models::Club& club, const Student& s,
                                                           const QDate& today) {
  // Copied into the header callback, which builds the header once for each page.
  const QString clubName = value(club.name);
  // An absent DAN and a blank one both show as kNotFilled.
  const QString dan = value(s.dan.value_or(QString()));

  QList<pdf::Element> body;
  body.append(pdf::text(s.fullName(), {.size = 16, .bold = true}));
  // A section's title goes with its table, and over the table's rest on the next page
  // when a long value takes it there.
  const auto section = [&body](const QString& title, const QList<QStringList>& rows) {
    body.append(pdf::headed(sectionTitle(title), infoTable(rows)));
  };
  // Age and category both come from `today`, so the sheet can be built for a fixed date.
  section(QStringLiteral("IDENTITE"),
          {{QStringLiteral("Matricule"), value(s.code), QStringLiteral("ID"), value(s.id)},
           {QStringLiteral("Prenom(s)"), value(s.firstName), QStringLiteral("Nom"), value(s.lastName)},
           {QStringLiteral("Sexe"), value(s.gender), QStringLiteral("Naissance"), models::formatDate(s.birthDate)},
           {QStringLiteral("Age"), QString::number(calculateAge(s.birthDate.date(), today)) + QStringLiteral(" ans"),
            QStringLiteral("Categorie"), category(s, today)},
           {QStringLiteral("Telephone"), value(s.phone), QStringLiteral("Adresse"), value(s.address)}});
  section(QStringLiteral("GRADE"),
          {{QStringLiteral("Grade"), value(s.grade), QStringLiteral("KUP"), value(s.kup)},
           {QStringLiteral("DAN"), dan, QStringLiteral("Statut"), statusText(s.active)}});
  section(QStringLiteral("PARENTS / TUTEUR"),
          {{QStringLiteral("Pere"), value(s.fatherName), QStringLiteral("Mere"), value(s.motherName)},
           {QStringLiteral("Tuteur"), value(s.guardianName), QStringLiteral("Telephone tuteur"),
            value(s.guardianPhone)}});
  section(QStringLiteral("CONTACTS D URGENCE"),
          {{QStringLiteral("Contact 1"), value(s.emergencyContact1Name), QStringLiteral("Lien"),
            value(s.emergencyContact1Relation)},
           {QStringLiteral("Telephone 1"), value(s.emergencyContact1Phone), QStringLiteral("Contact 2"),
            value(s.emergencyContact2Name)},
           {QStringLiteral("Lien 2"), value(s.emergencyContact2Relation), QStringLiteral("Telephone 2"),
            value(s.emergencyContact2Phone)}});
  section(QStringLiteral("ENREGISTREMENT"), {{QStringLiteral("Cree le"), models::formatDate(s.createdAt),
                                              QStringLiteral("Club ID"), value(s.clubId)}});

  // The title is the same name that saving suggests.
  pdf::Document document;
  document.setTitle(individualFileName(s));
  // A4 portrait with 28 on every side; the header and footer callbacks run for each page the body
  // spills onto.
  document.addMultiPage({.format = pdf::PageFormat::a4Portrait(pdf::EdgeInsets::all(28)),
                         .body = std::move(body),
                         .header =
                             [clubName](const pdf::PageContext&) {
                               return pdf::column({
                                   pdf::text(clubName, {.size = 18, .bold = true}),
                                   pdf::space(4),
                                   pdf::text(QStringLiteral("FICHE INDIVIDUELLE DE L ELEVE"), {.size = 12, .bold = true}),
                                   pdf::space(8),
                               });
                             },
                         .footer = pageFooter});
  return document.layout();
}

// ---- Group list ----

QList<pdf::ColumnWidth> StudentPdfService::groupColumnWidths(const QStringList& headers,
                                                            const std::vector<QList<QStringList>>& groupRows,
                                                            const pdf::TextTableStyle& style, qreal width) {
  // Widths come from the texts of every group, so that the groups' tables line up.
  // Each column is at least as wide as its widest text, but never wider than an even
  // share (an odd long text wraps rather than crowding the others out). The number
  // stays that narrow; the full name takes half of the room left, or all it needs of
  // it; the other columns share the rest in proportion to their widths.
  const qsizetype columns = headers.size();
  // Each row must have a cell for every header (row[c] is read for each column). Example: a width
  // of 800 and 8 columns give an even share of 100.
  const qreal evenShare = width / static_cast<qreal>(columns);
  // Natural widths cached by text, since ages, statuses and kNotFilled repeat across many rows and
  // would otherwise be measured again each time.
  QHash<QString, qreal> measured;
  const auto widthOf = [&measured, &style](const QString& text) {
    auto found = measured.constFind(text);
    if (found == measured.constEnd()) found = measured.insert(text, pdf::text(text, style.cellStyle).naturalWidth());
    return *found;
  };
  std::vector<qreal> fitted(static_cast<std::size_t>(columns), 0);
  for (qsizetype c = 0; c < columns; ++c) {
    // Headers are measured in the header style and cells in the cell style, so a bold header can
    // set the column's width.
    qreal widest = pdf::text(headers[c], style.headerStyle).naturalWidth();
    for (const QList<QStringList>& rows : groupRows) {
      for (const QStringList& row : rows) widest = std::max(widest, widthOf(row[c]));
    }
    // Padding on both sides is added, so the fitted width holds the widest text without wrapping.
    fitted[static_cast<std::size_t>(c)] = widest + style.cellPadding.horizontal();
  }

  qreal others = 0;  // the columns that share what the name leaves
  qreal room = width;
  for (qsizetype c = 0; c < columns; ++c) {
    qreal& w = fitted[static_cast<std::size_t>(c)];
    // The name column is not capped by the even share; it is sized from the room left below.
    if (c == kNameColumn) continue;
    w = std::min(w, evenShare);
    room -= w;
    // Leaving the number column out of `others` gives it no part of `rest`. Continuing the
    // example: if the seven other columns come to 390 after capping, with the number column at 20,
    // then room is 410 and others is 370.
    if (c != kNumberColumn) others += w;
  }
  // When the capped columns already exceed the width, room becomes 0, and so do the name and the
  // rest.
  room = std::max<qreal>(0, room);
  // Kept between half the room and all of it: a fitted name of 250 with room 410 stays 250 (205 ≤
  // 250 ≤ 410), which leaves a rest of 160.
  const qreal name = std::clamp(fitted[static_cast<std::size_t>(kNameColumn)], room / 2, room);
  const qreal rest = room - name;

  QList<pdf::ColumnWidth> widths;
  for (qsizetype c = 0; c < columns; ++c) {
    const qreal w = fitted[static_cast<std::size_t>(c)];
    if (c == kNameColumn) {
      // The fixed widths add up to width − name when `rest` is spread, so the flex column ends at
      // `name`; with nothing to spread it takes the whole room.
      widths.append(pdf::ColumnWidth::flex());  // takes what the fixed columns leave
    } else if (c == kNumberColumn || others <= 0) {
      widths.append(pdf::ColumnWidth::fixed(w));
    } else {
      // In the example, a column fitted to 60 gets 60 + 160 × 60 / 370 ≈ 86.
      widths.append(pdf::ColumnWidth::fixed(w + rest * w / others));
    }
  }
  return widths;
}

pdf::LaidOutDocument StudentPdfService::groupDocument(const models::Club& club, const std::vector<Student>& students,
                                                      const QDate& today) {
  // Sort keys computed once per member, not at every comparison.
  struct Entry {
    // Points into `students`, which outlives both the entries and the groups built from them.
    const Student* student;
    QString grade;
    bool minor;
    QString name;
  };
  std::vector<Entry> entries;
  entries.reserve(students.size());
  for (const Student& s : students) {
    entries.push_back({&s, text::lowerCased(s.grade), calculateAge(s.birthDate.date(), today) < models::kAdultAge,
                       text::lowerCased(s.fullName())});
  }
  // Order: lowercased grade, then minors before adults, then lowercased full name. Keys are
  // compared code unit by code unit, and members equal on all three keep their input order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (const int c = QString::compare(a.grade, b.grade, Qt::CaseSensitive); c != 0) return c < 0;
    if (a.minor != b.minor) return a.minor;
    return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
  });

  // Groups appear in the order their first member has in the sorted list, found by a linear search
  // on the key.
  std::vector<Group> groups;
  for (const Entry& entry : entries) {
    const QString grade = text::trimmed(entry.student->grade);
    // For example "Jaune - Mineur", or "Non renseigne - Adulte" for a blank grade.
    const QString key = (grade.isEmpty() ? kNotFilled : grade) + QStringLiteral(" - ") + category(*entry.student, today);
    auto group = std::find_if(groups.begin(), groups.end(), [&key](const Group& g) { return g.key == key; });
    if (group == groups.end()) group = groups.insert(groups.end(), Group{key, {}});
    group->members.push_back(entry.student);
  }

  // Column 0 is the number and column 1 the full name, as kNumberColumn and kNameColumn expect;
  // each row below fills the columns in this same order.
  const QStringList headers{QStringLiteral("N"),   QStringLiteral("Nom complet"), QStringLiteral("Matricule"),
                            QStringLiteral("Age"), QStringLiteral("KUP"),         QStringLiteral("DAN"),
                            QStringLiteral("Telephone"), QStringLiteral("Statut")};
  std::vector<QList<QStringList>> groupRows;
  groupRows.reserve(groups.size());
  for (const Group& group : groups) {
    QList<QStringList>& rows = groupRows.emplace_back();
    rows.reserve(static_cast<qsizetype>(group.members.size()));
    // Numbering starts again at 1 in each group.
    int position = 0;
    for (const Student* s : group.members) {
      rows.append({QString::number(++position), value(s->fullName()), value(s->code),
                   QString::number(calculateAge(s->birthDate.date(), today)), value(s->kup),
                   value(s->dan.value_or(QString())), value(s->phone), statusText(s->active)});
    }
  }

  const pdf::PageFormat format = pdf::PageFormat::a4Landscape(pdf::EdgeInsets::all(22));
  pdf::TextTableStyle tableStyle{.headerStyle = {.size = 7, .bold = true},
                                 .cellStyle = {.size = 7},
                                 .headerFill = kHeaderFill,
                                 .cellPadding = pdf::EdgeInsets::all(3),
                                 .border = pdf::TableBorder::all(0.5, kBorderColour)};
  // Computed once over every group's rows and stored in the shared style, so that all the tables
  // have the same columns.
  tableStyle.columnWidths = groupColumnWidths(headers, groupRows, tableStyle, format.contentRect().width());

  QList<pdf::Element> body;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const Group& group = groups[i];
    // The count is the group's size, e.g. "Jaune - Mineur (3)".
    const pdf::Element title = pdf::box(
        pdf::text(group.key + QStringLiteral(" (") + QString::number(group.members.size()) + QStringLiteral(")"),
                  {.bold = true}),
        {.padding = pdf::EdgeInsets::all(6), .margin = {0, 7, 0, 4}, .fill = kTitleFill});
    // The title never stays alone at a page's foot, and a page that goes on with the
    // group starts with it again.
    pdf::Table table = pdf::textTable(headers, groupRows[i], tableStyle);
    table.setRowsKeptWithHeader(2);
    body.append(pdf::headed(title, table));
  }
  // With no students there is no table at all, only this line; the header still reads "0 eleve".
  if (groups.empty()) {
    body.append(pdf::text(QStringLiteral("Aucun eleve a imprimer."), {.align = pdf::TextAlign::Center}));
  }

  const QString clubName = value(club.name);
  const std::size_t count = students.size();
  // Plural only above 1: 0 and 1 give "eleve", 2 gives "eleves".
  const QString countText = QString::number(count) + QStringLiteral(" eleve") + (count > 1 ? QStringLiteral("s") : QString());

  pdf::Document document;
  document.setTitle(groupFileName(club));
  document.addMultiPage({.format = format,
                         .body = std::move(body),
                         .header =
                             [clubName, countText](const pdf::PageContext&) {
                               return pdf::column({
                                   pdf::text(clubName, {.size = 18, .bold = true}),
                                   pdf::space(4),
                                   pdf::text(QStringLiteral("LISTE DES ELEVES - GROUPE"), {.size = 12, .bold = true}),
                                   pdf::text(countText, {.size = 8}),
                                   pdf::space(8),
                               });
                             },
                         .footer = pageFooter});
  return document.layout();
}

// ---- Building, printing, saving ----

QCoro::Task<QByteArray> StudentPdfService::buildIndividualPdf(models::Club club, Student student) {
  // Parameters are taken by value, so the coroutine frame owns its copies for as long as the task
  // lives.
  co_return individualDocument(club, student).toPdf();
}

QCoro::Task<QByteArray> StudentPdfService::buildGroupPdf(models::Club club, std::vector<Student> students) {
  co_return groupDocument(club, students).toPdf();
}

QCoro::Task<void> StudentPdfService::printIndividual(models::Club club, Student student) {
  // The layout is finished before the print service is asked for, and the job is named like the
  // saved file.
  const pdf::LaidOutDocument document = individualDocument(club, student);
  const QString jobName = individualFileName(student);
  const auto printer = platform::system::SystemServices::printService();
  co_await printer->printDocument(jobName, document);
}

QCoro::Task<void> StudentPdfService::printGroup(models::Club club, std::vector<Student> students) {
  const pdf::LaidOutDocument document = groupDocument(club, students);
  const QString jobName = groupFileName(club);
  const auto printer = platform::system::SystemServices::printService();
  co_await printer->printDocument(jobName, document);
}

QCoro::Task<std::optional<QString>> StudentPdfService::saveIndividual(models::Club club, Student student) {
  // The PDF is built before the dialog opens, so the work is done even when the user then cancels.
  QByteArray bytes = individualDocument(club, student).toPdf();
  QString name = individualFileName(student);
  co_return co_await savePdf(std::move(bytes), std::move(name));
}

QCoro::Task<std::optional<QString>> StudentPdfService::saveGroup(models::Club club, std::vector<Student> students) {
  QByteArray bytes = groupDocument(club, students).toPdf();
  QString name = groupFileName(club);
  co_return co_await savePdf(std::move(bytes), std::move(name));
}

QCoro::Task<std::optional<QString>> StudentPdfService::savePdf(QByteArray bytes, QString suggestedName) {
  const auto dialog = platform::system::SystemServices::saveFileDialog();
  const platform::system::FileTypeGroup group{QStringLiteral("PDF"), QStringLiteral("pdf")};
  // The dialog offers the PDF type and the suggested name; no path means the user cancelled, and
  // nothing is written.
  const std::optional<QString> path = co_await dialog->getSavePath(group, suggestedName);
  if (!path) co_return std::nullopt;
  platform::system::SystemServices::fileWriter()->writeFile(*path, bytes);
  co_return std::optional<QString>(*path);
}

}  // namespace services
