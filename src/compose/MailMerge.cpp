/*
 * Builds the per-recipient parts of a mail merge. headingLines() lays out the date, the addressee
 * block, a fax line for telefaxes, and the subject. heading() joins these lines as plain text, and
 * letterInto() writes them as paragraphs ahead of the formatted template. filedLetter() and
 * filedEMail() build the plain copies filed with the recipient's company.
 */
#include "compose/MailMerge.h"

#include "office/ReportText.h"
#include "store/DateText.h"

#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace tavrel::MailMerge {

namespace {

QStringList headingLines(ComposeRequest::Kind kind, const MergeRecipient& to, const QString& subject,
                         const QDate& today)
{
    // Each empty string becomes a blank line: one after the date and one after the postal code.
    QStringList lines{DateText::toDisplay(today),
                      QString(),
                      to.title + QLatin1Char(' ') + to.firstName + QLatin1Char(' ') + to.lastName,
                      to.company,
                      to.postalAddress,
                      to.postalCity,
                      to.postalCode,
                      QString()};
    // A contact without a fax number gets the empty line where it would stand.
    if (kind == ComposeRequest::Kind::Telefax)
        lines << to.fax << QString();
    lines << QStringLiteral("Subject: ") + subject << QString();
    return lines;
}

} // namespace

QString heading(ComposeRequest::Kind kind, const MergeRecipient& to, const QString& subject, const QDate& today)
{
    // The last line is empty, so the trailing newline leaves the text ending "Subject: x\n\n", and
    // a body appended after it follows a blank line.
    return headingLines(kind, to, subject, today).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void letterInto(QTextDocument* letter, ComposeRequest::Kind kind, const MergeRecipient& to, const QString& subject,
                const QTextDocument& body, const QDate& today)
{
    // Cleared first, so the same document can be reused for one recipient after another.
    letter->clear();
    QTextCursor cursor(letter);
    // The heading in plain paragraphs, left aligned, whatever the text's
    // first paragraph looks like.
    const QStringList lines = headingLines(kind, to, subject, today);
    for (int i = 0; i < lines.size(); ++i) {
        // A block is added before every line but the first, because the cleared document already
        // holds one empty block.
        if (i > 0)
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertText(lines.at(i));
    }
    // The last heading line is the empty one, so the body's new block keeps a blank line after the
    // subject.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    // The template body is inserted with its formatting.
    cursor.insertFragment(QTextDocumentFragment(&body));
}

QString filedLetter(ComposeRequest::Kind kind, const MergeRecipient& to, const QString& subject,
                    const QString& plainBody, const QDate& today)
{
    QTextDocument filed;
    // The filed copy is plain, made of the heading and the body's plain text, converted by
    // ReportText to the stored form.
    filed.setPlainText(heading(kind, to, subject, today) + plainBody);
    return ReportText::toStored(filed);
}

QString filedEMail(const MergeRecipient& to, const QString& subject, const QString& plainBody, const QDate& today)
{
    const QChar br = QLatin1Char('\n');
    // The two newlines after the date leave a blank line before the body.
    return QStringLiteral("TO: ") + to.eMail + br + QStringLiteral("SUBJECT: ") + subject + br +
           QStringLiteral("DATE: ") + DateText::toDisplay(today) + br + br + plainBody;
}

} // namespace tavrel::MailMerge
