#pragma once

#include "reports/ReportDescription.h"

#include <QString>

class QTextDocument;
class QWidget;

namespace tavrel {

class Database;

// Prints a report from its description and its rows, laid out as the
// workbook is (title rows, bold headings, the rows, separators), through the
// print dialog. Tests name a PDF file instead, and no dialog is shown.
class ReportPrinter
{
public:
    // The page as a document; false with the query's error.
    static bool document(const ReportDescription& report, Database& db, QTextDocument* document, QString* error);
    // False with a reason on failure; false with an empty error when the user cancelled.
    static bool print(const ReportDescription& report, QWidget* parent, QString* error);
    static void setNextPdfFile(const QString& path);
};

} // namespace tavrel
