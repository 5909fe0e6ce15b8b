/*
 * Converts a QTextDocument to and from the compact HTML kept in a memo column, and shifts its font
 * sizes. toStored walks every block and fragment, writing one <p> per block with its alignment and
 * one <span> per run that has a style of its own. fromStored gives markup to Qt's HTML reader
 * after rewriting empty paragraphs, and gives anything else to the plain-text reader. toStored
 * subtracts sizeOffset from each run's size, which undoes an addToSizes call of the same number of
 * points on those runs.
 */
#include "office/ReportText.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <cmath>
#include <vector>

namespace tavrel {

namespace {

// Center is tested first, then justify, then right. Left, or no horizontal flag at all, gives an
// empty text, and toStored then writes a bare <p>.
QString alignmentOf(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (alignment & Qt::AlignJustify)
        return QStringLiteral("justify");
    // "right" reads back as absolute right: still right.
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    return {};
}

QString escapedRun(const QString& text)
{
    QString html = text.toHtmlEscaped();
    // A line break inside a paragraph sits in the block text as U+2028. It is replaced only after
    // escaping, so the inserted <br> tag is not escaped itself.
    html.replace(QChar(QChar::LineSeparator), QStringLiteral("<br>"));
    return html;
}

QString pointsText(double points)
{
    // Six significant digits and no trailing zeros: 10.5 gives "10.5" and 12.0 gives "12".
    return QString::number(points, 'g', 6);
}

// Family and size are written only when the run sets them itself (hasProperty), so values the run
// takes from the default font are left out. Weights below QFont::Bold are not written. With
// sizeOffset 2, a 14pt run gives "font-size:12pt".
QString styleOf(const QTextCharFormat& format, int sizeOffset)
{
    QStringList style;
    if (format.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = format.fontFamilies().toStringList();
        if (!families.isEmpty()) {
            // A CSS string: a quote or a backslash in the name is escaped, or
            // the name would end early and the font be lost.
            QString family = families.first();
            family.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
            // The escaped name is HTML-escaped as well, because it sits inside the style
            // attribute's double quotes.
            style << QStringLiteral("font-family:'%1'").arg(family.toHtmlEscaped());
        }
    }
    if (format.hasProperty(QTextFormat::FontPointSize))
        style << QStringLiteral("font-size:%1pt").arg(pointsText(format.fontPointSize() - sizeOffset));
    if (format.fontWeight() >= QFont::Bold)
        style << QStringLiteral("font-weight:bold");
    if (format.fontItalic())
        style << QStringLiteral("font-style:italic");
    if (format.fontUnderline())
        style << QStringLiteral("text-decoration:underline");
    return style.join(QLatin1Char(';'));
}

} // namespace

QString ReportText::toStored(const QTextDocument& document, int sizeOffset)
{
    QString html;
    // This becomes true once any block starts or ends with a space, holds two spaces in a row, or
    // holds a tab.
    bool blanksMatter = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        blanksMatter = blanksMatter || text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' ')) ||
                       text.contains(QLatin1String("  ")) || text.contains(QLatin1Char('\t'));
        const QString align = alignmentOf(block.blockFormat().alignment());
        html += align.isEmpty() ? QStringLiteral("<p>") : QStringLiteral("<p align=\"%1\">").arg(align);
        // block.length() counts the block's closing separator, so 1 means an empty paragraph. The
        // <br> stops that paragraph from being dropped, and fromStored undoes it.
        if (block.length() <= 1)
            html += QStringLiteral("<br>");
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QString style = styleOf(fragment.charFormat(), sizeOffset);
            const QString run = escapedRun(fragment.text());
            html += style.isEmpty() ? run : QStringLiteral("<span style=\"%1\">%2</span>").arg(style, run);
        }
        html += QStringLiteral("</p>");
    }
    // HTML folds runs of blanks into one and drops them at a paragraph's
    // ends; a text whose blanks matter ("Details: ", "Smith   (Owner)") says
    // so once for the whole text.
    if (blanksMatter)
        html = QStringLiteral("<body style=\"white-space:pre-wrap\">") + html + QStringLiteral("</body>");
    return html;
}

void ReportText::fromStored(QTextDocument* document, const QString& stored, bool plain)
{
    // Forcing plain, or text that does not start with '<' once trimmed, is read as plain text.
    if (plain || !stored.trimmed().startsWith(QLatin1Char('<'))) {
        document->setPlainText(stored);
        return;
    }
    // An empty paragraph is kept as "<p><br></p>", which the HTML reader
    // would take for a paragraph holding a line break: every empty line
    // would come back as two.
    static const QRegularExpression empty(QStringLiteral("<p( align=\"[a-z]+\")?><br></p>"));
    QString html = stored;
    // \1 carries the align attribute over: "<p align=\"center\"><br></p>" becomes "<p
    // align=\"center\" style=\"-qt-paragraph-type:empty\"></p>".
    html.replace(empty, QStringLiteral("<p\\1 style=\"-qt-paragraph-type:empty\"></p>"));
    document->setHtml(html);
}

bool ReportText::addToSizes(QTextDocument* document, int points)
{
    QFont font = document->defaultFont();
    // Every new size is checked before anything changes. With a default of 10pt and points -10,
    // base is 0, which is below kSmallest, so the call returns false and the document is
    // untouched.
    const double base = font.pointSizeF() + points;
    if (base < kSmallest || base > kLargest)
        return false;
    struct Run
    {
        int start, end;
        double size;
    };
    // Positions and sizes are collected first and applied in a second pass. Changing formats
    // during the walk would alter the fragments being walked, and a later out-of-range size could
    // not leave the document unchanged.
    std::vector<Run> runs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().hasProperty(QTextFormat::FontPointSize))
                continue;
            const double size = fragment.charFormat().fontPointSize() + points;
            if (size < kSmallest || size > kLargest)
                return false;
            runs.push_back({fragment.position(), fragment.position() + fragment.length(), size});
        }
    }
    font.setPointSizeF(base);
    document->setDefaultFont(font);
    QTextCursor cursor(document);
    for (const Run& run : runs) {
        cursor.setPosition(run.start);
        cursor.setPosition(run.end, QTextCursor::KeepAnchor);
        QTextCharFormat size;
        size.setFontPointSize(run.size);
        // Merging a format that holds only the size keeps the run's other properties.
        cursor.mergeCharFormat(size);
    }
    return true;
}

} // namespace tavrel
