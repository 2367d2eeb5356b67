#pragma once

#include <QByteArray>

#include "models/financial_report.h"
#include "platform/pdf/laid_out_document.h"

namespace pages::sheet {

// The member's financial sheet as a flowing A4 document: identity, summary, the
// payment situation, the training months and the season's history, every page with
// the club's header and a numbered footer. One layout for saving and printing alike.
pdf::LaidOutDocument sheetDocument(const models::FinancialReport& report);
// Its PDF bytes. Throws pdf::PdfException when they cannot be written.
QByteArray buildPdf(const models::FinancialReport& report);

}  // namespace pages::sheet
