// 200 mail-merge presses for 200 contacts, each a letter on the letterhead
// handed to the desktop and its copy filed with the contact's company,
// against its floor in the same run: the same 200 letters written alone.
#include "DataGenerator.h"
#include "compose/ComposeFiling.h"
#include "compose/ComposeRequest.h"
#include "compose/FormMailMerge.h"
#include "compose/MailMerge.h"
#include "compose/RichTextEditor.h"
#include "office/Desktop.h"
#include "office/LetterDocument.h"
#include "shell/MessageBox.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFiles.h"
#include "store/HomeFolder.h"

#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace tavrel;

namespace {

// Both the number of recipients and the number of generated companies, so the recipients' company
// keys, 1 to 200, each meet a company in the home folder.
constexpr int kPresses = 200;

// Made once per process: all three benchmarks share one home folder, so rows filed by an earlier
// benchmark or iteration stay in its database.
void setUp()
{
    static bool made = false;
    if (made)
        return;
    Databases::closeAll();
    HomeFolder::setCurrent(DataGenerator::temporaryHome(kPresses, 17));
    QString error;
    // The floor reads Letterhead.docx from the home folder, so a failed delivery ends the run with
    // its error.
    if (!HomeFiles::deliver(&error))
        qFatal("%s", qPrintable(error));
    made = true;
}

// The recipients: the first contact of each of the 200 companies.
QList<MergeRecipient> recipients()
{
    QList<MergeRecipient> list;
    // Each recipient differs only by its number; for i = 0 that is "Smith 0" of "Company 0",
    // company key 1, postcode "LS1 0".
    for (int i = 0; i < kPresses; ++i) {
        MergeRecipient to;
        to.title = QStringLiteral("Mrs");
        to.firstName = QStringLiteral("Anna");
        to.lastName = QStringLiteral("Smith %1").arg(i);
        to.companyKey = i + 1;
        to.company = QStringLiteral("Company %1").arg(i);
        to.postalAddress = QStringLiteral("PO Box %1").arg(i);
        to.postalCity = QStringLiteral("Leeds");
        to.postalCode = QStringLiteral("LS1 %1").arg(i);
        list << to;
    }
    return list;
}

// The template: a few paragraphs, one bold and centred.
void writeTemplate(QTextDocument* body)
{
    QTextCursor cursor(body);
    cursor.insertText(QStringLiteral("Dear customer,"));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // The centred format opens a second paragraph; the bold format applies only to the text
    // inserted with it.
    cursor.insertBlock(centred);
    cursor.insertText(QStringLiteral("Our new range is here."), bold);
    // A plain block and character format, so that the paragraph after the heading is neither
    // centred nor bold.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    // Five copies of one sentence in the same paragraph, kept apart only by their trailing space.
    for (int i = 0; i < 5; ++i)
        cursor.insertText(QStringLiteral("We would be glad to show you the new dispensers at your premises. "));
}

void BM_MergePresses(benchmark::State& state)
{
    setUp();
    // While handOff lives, the letters handed to the desktop go to this object, whose opened list
    // gives the count below.
    RecordingDesktop desktop;
    ScopedDesktopHandOff handOff(&desktop);
    FormMailMerge editor;
    editor.setKind(ComposeRequest::Kind::Letter);
    editor.findChild<QLineEdit*>(QStringLiteral("TextSubject"))->setText(QStringLiteral("Spring offer"));
    writeTemplate(editor.editor()->document());
    // Built once, outside the timed loop, so only the presses are timed.
    const QList<MergeRecipient> to = recipients();
    for (auto _ : state) {
        // One iteration is all 200 presses; any failed merge ends the run with its error.
        for (const MergeRecipient& r : to) {
            QString error;
            if (!editor.merge(r, &error))
                qFatal("%s", qPrintable(error));
        }
    }
    // The desktop is not cleared between iterations, so this counts the letters of every
    // iteration.
    state.counters["letters"] = static_cast<double>(desktop.opened.size());
}

void BM_MergeFloor(benchmark::State& state)
{
    setUp();
    // The template is written once into a plain document, with no editor or form behind it.
    QTextDocument body;
    writeTemplate(&body);
    const QList<MergeRecipient> to = recipients();
    const QString letterhead = HomeFolder::filePath(QStringLiteral("Letterhead.docx"));
    for (auto _ : state) {
        for (const MergeRecipient& r : to) {
            QTextDocument letter;
            MailMerge::letterInto(&letter, ComposeRequest::Kind::Letter, r, QStringLiteral("Spring offer"), body,
                                  Clock::today());
            QString error;
            // Each letter gets a new path in the temp folder; none is removed, so the files build
            // up over the iterations.
            if (!LetterDocument::write(letterhead, letter, LetterDocument::newDocumentPath(HomeFolder::tempFolder()),
                                       &error))
                qFatal("%s", qPrintable(error));
        }
    }
}

// What a press adds to the letter: the copy filed, one row committed each.
void BM_FilingAlone(benchmark::State& state)
{
    setUp();
    const QList<MergeRecipient> to = recipients();
    for (auto _ : state) {
        for (const MergeRecipient& r : to) {
            ComposeFiling::Item item;
            item.kind = ComposeRequest::Kind::Letter;
            item.companyKey = r.companyKey;
            item.companyName = r.company;
            item.date = Clock::today();
            // The memo is the text a press files with the company; "Text" stands where the
            // letter's body goes.
            item.memo =
                MailMerge::filedLetter(item.kind, r, QStringLiteral("Spring offer"), QStringLiteral("Text"), item.date);
            QString error;
            // One item filed per recipient into the shared database, 200 per iteration.
            if (!ComposeFiling::file(Databases::shared(), item, &error))
                qFatal("%s", qPrintable(error));
        }
    }
}

} // namespace

// Registered in this order, so filing runs first, then the floor, then the presses on the same
// home.
BENCHMARK(BM_FilingAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergePresses)->Unit(benchmark::kMillisecond);
