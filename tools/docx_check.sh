#!/usr/bin/env bash
# Opens the DOCX writer's sample packages and the club exports in a real word
# processor: builds them, converts each document to PDF (pages and texts, read back
# with pdfinfo and pdftotext) and to flat ODF (the tables and rows LibreOffice kept),
# and each workbook to a flat spreadsheet (its sheets and rows). A developer check,
# not part of CI.
#
#   tools/docx_check.sh [build dir] [work dir]
#
# Needs libreoffice-writer-nogui, poppler-utils and python3; the workbooks also need
# libreoffice-calc-nogui. The large club's exports take a minute to build.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
work=${2:-$(mktemp -d /tmp/docx_check.XXXXXX)}
mkdir -p "$work/pdf" "$work/text"

command -v libreoffice >/dev/null || { echo "libreoffice not found (apt-get install libreoffice-writer-nogui)"; exit 2; }
command -v pdftotext >/dev/null || { echo "pdftotext not found (apt-get install poppler-utils)"; exit 2; }

cmake --build "$build" --target quillforge_samples export_samples bench_exports >/dev/null
"$build/tests/quillforge/quillforge_samples" "$work/docx" >/dev/null
"$build/tests/exports/export_samples" "$work/docx" >/dev/null
"$build/bench/bench_exports" --benchmark_filter='^$' --write="$work/docx" >"$work/large_club.log"
mkdir -p "$work/xlsx" "$work/odf"
mv "$work"/docx/*.xlsx "$work/xlsx/"

# A profile of its own, so a LibreOffice already running elsewhere does not take the job.
office() { libreoffice -env:UserInstallation="file://$work/profile" --headless "$@" >>"$work/convert.log" 2>&1; }
office --convert-to pdf --outdir "$work/pdf" "$work"/docx/*.docx
office --convert-to fodt --outdir "$work/odf" "$work"/docx/*.docx
calc=no
if [ -e /usr/lib/libreoffice/program/libscfiltlo.so ]; then
  calc=yes
  office --convert-to fods --outdir "$work/odf" "$work"/xlsx/*.xlsx
fi

failures=0
check() {  # sample, description, command...
  local sample=$1 what=$2
  shift 2
  if "$@"; then
    printf '  ok    %-24s %s\n' "$sample" "$what"
  else
    printf '  FAIL  %-24s %s\n' "$sample" "$what"
    failures=$((failures + 1))
  fi
}
# What LibreOffice does where the package is unusual but valid; printed, never a failure.
note() {  # sample, description, command...
  local sample=$1 what=$2
  shift 2
  if "$@"; then
    printf '  note  %-24s %s: yes\n' "$sample" "$what"
  else
    printf '  note  %-24s %s: no\n' "$sample" "$what"
  fi
}
has() { grep -qF -- "$2" "$work/text/$1.txt"; }
has_line() { grep -qE -- "$2" "$work/text/$1.txt"; }
lacks() { ! grep -qF -- "$2" "$work/text/$1.txt"; }
page_count() { pdfinfo "$work/pdf/$1.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}'; }
pages() { [ "$(page_count "$1")" = "$2" ]; }
pages_at_most() { [ "$(page_count "$1")" -le "$2" ]; }
# Pages without a single visible character.
blank_pages() {
  local n i blank=0
  n=$(page_count "$1")
  for ((i = 1; i <= ${n:-0}; i++)); do
    if ! pdftotext -f "$i" -l "$i" "$work/pdf/$1.pdf" - | grep -q '[^[:space:]]'; then blank=$((blank + 1)); fi
  done
  echo "$blank"
}
no_blank_page() { [ "$(blank_pages "$1")" = 0 ]; }
# Tables and rows as written in the package, and as LibreOffice read them.
written() { unzip -p "$work/docx/$1.docx" word/document.xml | grep -o "$2" | wc -l; }
written_tables() { written "$1" '<w:tbl>'; }
written_rows() { written "$1" '<w:tr>'; }
kept_tables() { grep -o '<table:table ' "$work/odf/$1.fodt" | wc -l; }
kept_rows() { grep -o '<table:table-row[ >/]' "$work/odf/$1.fodt" | wc -l; }
tables() { [ "$(kept_tables "$1")" = "$2" ]; }
tables_whole() {
  [ "$(kept_tables "$1")" = "$(written_tables "$1")" ] && [ "$(kept_rows "$1")" = "$(written_rows "$1")" ]
}
count_of() { grep -oF -- "$2" "$work/text/$1.txt" | wc -l; }
# A workbook's sheets as LibreOffice read them: "name rows" per line, in order.
sheets() {
  python3 - "$work/odf/$1.fods" <<'PY'
import sys
import xml.etree.ElementTree as ET
T = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
rows = {}
order = []
for event, el in ET.iterparse(sys.argv[1], events=("start", "end")):
    if event == "start" and el.tag == T + "table":
        order.append(el.get(T + "name")); rows[order[-1]] = 0
    elif event == "end" and el.tag == T + "table-row":
        # Trailing empty rows LibreOffice pads with are not the workbook's.
        if any((c.text or "").strip() or len(c) for c in el):
            rows[order[-1]] += int(el.get(T + "number-rows-repeated", "1"))
        el.clear()
for name in order:
    print(name.replace(" ", "_"), rows[name])
PY
}
sheet_rows() { [ "$(grep "^$2 " "$work/sheets/$1.txt" | awk '{print $2}')" = "$3" ]; }
letter() { pdfinfo "$work/pdf/$1.pdf" | grep -q 'Page size: *612 x 792 pts'; }
bold() { pdffonts "$work/pdf/$1.pdf" | grep -q 'Bold'; }

for docx in "$work"/docx/*.docx; do
  name=$(basename "$docx" .docx)
  if [ -f "$work/pdf/$name.pdf" ]; then
    pdftotext -layout "$work/pdf/$name.pdf" "$work/text/$name.txt"
  else
    : >"$work/text/$name.txt"
  fi
  check "$name" "converted to PDF" test -s "$work/pdf/$name.pdf"
  check "$name" "US Letter page" letter "$name"
  # The empty document's one page is blank by design (checked below).
  [ "$name" = empty ] || check "$name" "no blank page" no_blank_page "$name"
  check "$name" "every table and row kept" tables_whole "$name"
  printf '        %-24s %s pages, %s tables of %s rows\n' "$name" "$(page_count "$name")" "$(kept_tables "$name")" \
    "$(kept_rows "$name")"
done

echo "paragraphs and headings"
check empty "one blank page" pages empty 1
check empty "no text" lacks empty "a"
check paragraphs "centred title" has_line paragraphs '^ {5,}Velmaron — Rapport du club'
check paragraphs "centred date" has_line paragraphs '^ {10,}Date de génération : 2026-03-05T14:07:09.123'
check paragraphs "heading and text" has paragraphs "name : Club Étoile"
check paragraphs "page break before a heading: two pages" pages paragraphs 2
check page_full_before_break "break after a full page: two pages" pages page_full_before_break 2
check paragraphs "headings are bold" bold paragraphs
check paragraphs "blank kept between two runs" has paragraphs "Deux runs"
check paragraphs "levels three and four" has paragraphs "Niveau quatre"

echo "tables"
check table_three_columns "header row" has_line table_three_columns 'id +data +note'
check table_three_columns "record row" has_line table_three_columns 's1 +firstName: Awa \|'
check table_seven_columns "seven cells in a row" has_line table_seven_columns 'a +b +c +d +e +f +g'
check table_seven_columns "second row" has_line table_seven_columns '1 +2 +3 +4 +5 +6 +7'
check table_uneven_rows "shorter row" has_line table_uneven_rows '^seul'
check table_uneven_rows "cell beyond the first row's count shown" has_line table_uneven_rows 'un +deux +trois'
check table_uneven_rows "row after an empty cell" has table_uneven_rows "après la cellule vide"
check table_uneven_rows "one table" tables table_uneven_rows 1
check tables_without_columns "row after a row without cells shows" has tables_without_columns "sans grille"
check tables_without_columns "one table of two rows, none for no rows" tables tables_without_columns 1
check tables_without_columns "both rows kept" test "$(kept_rows tables_without_columns)" = 2

echo "lists"
check list_top_level "bullet item" has list_top_level "Blanche"
check list_top_level "numbered item" has_line list_top_level '1\. +Jaune'
check list_top_level "dash item" has_line list_top_level '- +Orange'
check list_top_level "lower-letter item" has_line list_top_level 'a\) +Verte'
check list_top_level "upper-Roman item" has_line list_top_level 'I\. +Bleue'
check list_in_cell "list paragraphs in a cell" has_line list_in_cell 'premier'
check list_in_cell "cell beside it" has list_in_cell "texte"
note list_in_cell "bullet shown without a numbering part" has list_in_cell "•"

echo "escaping and blanks"
check escaping "special characters" has escaping "A & B <c> \"d\" 'e' &amp;"
check escaping "leading blank" has_line escaping '^ +blanc devant'
check escaping "tabs" has escaping "tabulations"
check escaping "line breaks in a run" has_line escaping '^ *c *$'
check escaping "control characters dropped" has escaping "contrôles et"
check escaping "escaped markup with blanks" has escaping "<b>"

echo "club report"
check club_report "title page, then one page per collection" pages club_report 4
check club_report "table rows" has_line club_report 's3 +code: VMR-0003 \| firstName: Élève 3 \|'
check club_report "two-column table" has_line club_report '^id +data$'
check club_report "note after the table" has club_report "Affichage limité aux 200 premiers enregistrements."
check club_report "count paragraph" has club_report "Nombre d’enregistrements : 1"
check club_report "two tables" tables club_report 2

note="Affichage limité aux 200 premiers enregistrements."
for club in small_club large_club; do
  echo "$club export"
  check $club "title" has_line $club '^ {5,}Velmaron — Rapport du club'
  check $club "club information" has $club "Informations du club"
  # Without the cap the attendance alone would run to some 25,000 pages.
  check $club "a sane size" pages_at_most $club 300
done
# Students (3), attendance (250, cut to 200) and the fee settings (1); the empty
# collections have no section.
check small_club "three tables" tables small_club 3
check small_club "header and record rows: 4 + 201 + 2" test "$(kept_rows small_club)" = 207
check small_club "one note, after the attendance" test "$(count_of small_club "$note")" = 1
check small_club "no empty collection" lacks small_club "grade history"
# Every collection of the large club has fields: one table per section.
check large_club "a table per collection with records" tables large_club "$(written large_club '<w:pageBreakBefore/>')"
check large_club "at most 201 rows per table" test "$(kept_rows large_club)" -le "$((201 * $(kept_tables large_club)))"
check large_club "a note per collection over 200" test "$(count_of large_club "$note")" -ge 3

echo "workbooks"
mkdir -p "$work/sheets"
if [ "$calc" = yes ]; then
  for club in small_club large_club; do
    sheets $club >"$work/sheets/$club.txt"
    check $club "thirteen sheets" test "$(wc -l <"$work/sheets/$club.txt")" = 13
    check $club "summary first, five rows" test "$(head -1 "$work/sheets/$club.txt")" = "Résumé 5"
    check $club "empty collection's count row" sheet_rows $club financial_debts 1
    printf '        %-24s %s\n' "$club" "$(tr '\n' ' ' <"$work/sheets/$club.txt")"
  done
  check small_club "every attendance record" sheet_rows small_club attendance 251
  check large_club "every attendance record" sheet_rows large_club attendance 200001
else
  echo "  skip  libreoffice-calc-nogui not installed"
fi

echo "work folder: $work"
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
