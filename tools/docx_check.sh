#!/usr/bin/env bash
# Opens the DOCX writer's sample packages in a real word processor: builds them,
# converts each to PDF with LibreOffice headless and reads the text back with
# pdftotext. A developer check, not part of CI.
#
#   tools/docx_check.sh [build dir] [work dir]
#
# Needs libreoffice-writer-nogui and poppler-utils.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
work=${2:-$(mktemp -d /tmp/docx_check.XXXXXX)}
mkdir -p "$work/pdf" "$work/text"

command -v libreoffice >/dev/null || { echo "libreoffice not found (apt-get install libreoffice-writer-nogui)"; exit 2; }
command -v pdftotext >/dev/null || { echo "pdftotext not found (apt-get install poppler-utils)"; exit 2; }

cmake --build "$build" --target quillforge_samples >/dev/null
"$build/tests/quillforge/quillforge_samples" "$work/docx" >/dev/null

# A profile of its own, so a LibreOffice already running elsewhere does not take the job.
libreoffice -env:UserInstallation="file://$work/profile" --headless --convert-to pdf \
  --outdir "$work/pdf" "$work"/docx/*.docx >"$work/convert.log" 2>&1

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
pages() { [ "$(pdfinfo "$work/pdf/$1.pdf" | awk '/^Pages:/ {print $2}')" = "$2" ]; }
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
done

echo "paragraphs and headings"
check empty "one blank page" pages empty 1
check empty "no text" lacks empty "a"
check paragraphs "centred title" has_line paragraphs '^ {5,}Velmaron — Rapport du club'
check paragraphs "centred date" has_line paragraphs '^ {10,}Date de génération : 2026-03-05T14:07:09.123'
check paragraphs "heading and text" has paragraphs "name : Club Étoile"
check paragraphs "page break before a heading: two pages" pages paragraphs 2
check paragraphs "headings are bold" bold paragraphs
check paragraphs "blank kept between two runs" has paragraphs "Deux runs"
check paragraphs "levels three and four" has paragraphs "Niveau quatre"

echo "tables"
check table_three_columns "header row" has_line table_three_columns 'id +data +note'
check table_three_columns "record row" has_line table_three_columns 's1 +firstName: Awa \|'
check table_seven_columns "seven cells in a row" has_line table_seven_columns 'a +b +c +d +e +f +g'
check table_seven_columns "second row" has_line table_seven_columns '1 +2 +3 +4 +5 +6 +7'
check table_uneven_rows "shorter row" has_line table_uneven_rows '^seul'
note table_uneven_rows "cell beyond the first row's grid shown" has table_uneven_rows "trois"
check table_uneven_rows "row after an empty cell" has table_uneven_rows "après la cellule vide"
check tables_without_columns "table without a grid still shows" has tables_without_columns "sans grille"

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

echo "work folder: $work"
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
