// The composer's two costs, each against its floor in the same run.
// Storing: a call report composed through the editor (heading, preamble,
// details; a chosen font, a bold centred title, an italic word) kept as
// compact HTML, its bytes against the plain text's length and against Qt's
// own HTML, after checking that it comes back unchanged. Spelling: a full
// pass of the check over 5,000 words with 2% misspelt against tokenising the
// same text alone; the text's misspelt words alone asked of the dictionary,
// which no first check can skip; the first flagged word with its
// suggestions; loading the dictionary; one step of the look-ups done while
// the user pauses.
#include "compose/RichTextEditor.h"
#include "compose/Speller.h"
#include "compose/SpellingCheck.h"
#include "compose/SpellingUpkeep.h"
#include "compose/TextCheck.h"
#include "office/ReportText.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace tavrel;

namespace {

QStringList vocabulary()
{
    static const QStringList words = [] {
        QStringList list;
        QFile file(QStringLiteral(TAVREL_BENCH_WORDS));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the word list");
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty() && !line.startsWith('#') && line.size() > 1)
                list << QString::fromUtf8(line.trimmed());
        return list;
    }();
    return words;
}

// Sentences of words drawn about 1/rank as often, as in real reports.
QString prose(int words, quint32 seed, double misspelt = 0, int* misspellings = nullptr)
{
    const QStringList vocab = vocabulary();
    QRandomGenerator random(seed);
    QString text;
    int inSentence = 0, inParagraph = 0;
    for (int i = 0; i < words; ++i) {
        const double u = random.generateDouble();
        const int rank = qMin(int(vocab.size()) - 1, int(std::pow(double(vocab.size()), u)) - 1);
        QString word = vocab.at(qMax(0, rank));
        if (random.generateDouble() < misspelt) {
            if (word.size() > 3)
                std::swap(word[1], word[2]); // "recieve"
            word += QStringLiteral("q");
            if (misspellings)
                ++*misspellings;
        }
        if (inSentence == 0)
            word[0] = word[0].toUpper();
        text += word;
        if (++inSentence >= 12 + int(random.bounded(8))) {
            text += QStringLiteral(".");
            inSentence = 0;
            if (++inParagraph >= 4) {
                text += QStringLiteral("\n");
                inParagraph = 0;
                continue;
            }
        }
        text += QLatin1Char(' ');
    }
    return text;
}

void composeReport(RichTextEditor* editor)
{
    editor->clear();
    editor->insertPlain(QStringLiteral("CALL REPORT\n\nCompany: Acme Ltd\nType of Company: Distributor\nDivision: "
                                       "North\nSales Person: Ann Keller\nMethod of Contact: Meeting\nDate and Time: "
                                       "11/12/2026 02:15 PM\nPerson Contacted: Anna Smith   (Purchasing)\n\n"
                                       "Preamble: \n") +
                        prose(60, 3) + QStringLiteral("\n\nDetails: \n") + prose(420, 7));
    editor->setWholeFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    QTextCursor title(editor->document());
    title.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    editor->setTextCursor(title);
    editor->toggle(RichTextEditor::Attribute::Bold);
    editor->align(Qt::AlignHCenter);
    QTextCursor word(editor->document()->lastBlock());
    word.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    editor->setTextCursor(word);
    editor->toggle(RichTextEditor::Attribute::Italic);
}

void BM_StoredReport(benchmark::State& state)
{
    RichTextEditor editor;
    composeReport(&editor);
    const QString plain = editor.toPlainText();
    QString stored = editor.storedText();
    // Lossless: the same text, paragraphs, alignment and formats come back.
    QTextDocument back;
    ReportText::fromStored(&back, stored, false);
    if (back.toPlainText() != plain || ReportText::toStored(back) != stored) {
        state.SkipWithError("the stored report does not come back as it was");
        return;
    }
    for (auto _ : state) {
        stored = editor.storedText();
        benchmark::DoNotOptimize(stored);
    }
    const double plainBytes = plain.toUtf8().size();
    state.counters["plain_bytes"] = plainBytes;
    state.counters["stored_bytes"] = stored.toUtf8().size();
    state.counters["stored_per_plain"] = stored.toUtf8().size() / plainBytes;
    state.counters["qt_html_per_plain"] = editor.toHtml().toUtf8().size() / plainBytes;
}
BENCHMARK(BM_StoredReport)->Unit(benchmark::kMicrosecond);

// Floor: the plain text of the same document.
void BM_StoredReport_PlainFloor(benchmark::State& state)
{
    RichTextEditor editor;
    composeReport(&editor);
    for (auto _ : state) {
        QString plain = editor.toPlainText();
        benchmark::DoNotOptimize(plain);
    }
}
BENCHMARK(BM_StoredReport_PlainFloor)->Unit(benchmark::kMicrosecond);

std::shared_ptr<Speller> english()
{
    QString error;
    static std::shared_ptr<Speller> speller = Speller::forLanguage(QStringLiteral("en_US"), &error);
    if (!speller)
        qFatal("%s", qPrintable(error));
    return speller;
}

QTextDocument* checkedText(int* misspellings)
{
    static int count = 0;
    static QTextDocument* document = [] {
        auto* d = new QTextDocument;
        d->setPlainText(prose(5000, 11, 0.02, &count));
        return d;
    }();
    *misspellings = count;
    return document;
}

// The whole check as the dialog walks it, every finding ignored in turn.
// Cold: the first check of the text, every word looked up in the
// dictionary; warm: a check again (the dictionary remembers its answers).
// The paragraphs cut into words, nothing looked up: the floor.
int tokenise(const QTextDocument& document)
{
    int words = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        words += int(TextCheck::words(block.text()).size());
    return words;
}

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Tokenising timed on this thread's clock, once untimed first to bring the
// floor's own data back into the caches.
double tokenisingSeconds(const QTextDocument& document)
{
    benchmark::DoNotOptimize(tokenise(document));
    const double start = threadSeconds();
    benchmark::DoNotOptimize(tokenise(document));
    return threadSeconds() - start;
}

void spellingPass(benchmark::State& state, bool cold)
{
    int misspellings = 0;
    QTextDocument* document = checkedText(&misspellings);
    int found = 0;
    // The floor is also timed beside each pass, on this thread's clock: on a
    // shared machine the ratio of the two is steadier than either time.
    double passSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        floorSeconds += tokenisingSeconds(*document);
        if (cold)
            english()->forgetLookups();
        state.ResumeTiming();
        const double passStart = threadSeconds();
        SpellingCheck check(english(), {});
        found = 0;
        int from = 0;
        while (std::optional<TextIssue> issue = check.next(*document, from)) {
            ++found;
            from = issue->position + qMax(1, issue->length);
        }
        benchmark::DoNotOptimize(found);
        passSeconds += threadSeconds() - passStart;
    }
    state.counters["words"] = 5000;
    state.counters["misspelt"] = misspellings;
    state.counters["findings"] = found;
    state.counters["per_tokenise"] = floorSeconds > 0 ? passSeconds / floorSeconds : 0;
}
void BM_SpellingPass_Cold(benchmark::State& state)
{
    spellingPass(state, true);
}
BENCHMARK(BM_SpellingPass_Cold)->Unit(benchmark::kMillisecond);
void BM_SpellingPass_Warm(benchmark::State& state)
{
    spellingPass(state, false);
}
BENCHMARK(BM_SpellingPass_Warm)->Unit(benchmark::kMillisecond);

// What a first check cannot do without: the text's misspelt words, each
// asked of the dictionary once (a table of the words the dictionary accepts
// could only answer the others), against tokenising the text.
void BM_SpellingPass_MisspeltLookups(benchmark::State& state)
{
    int misspellings = 0;
    QTextDocument* document = checkedText(&misspellings);
    QStringList misspelt;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (const TextCheck::Word& w : TextCheck::words(text)) {
            const QString word = text.mid(w.position, w.length);
            if (!english()->isCorrect(word) && !misspelt.contains(word))
                misspelt << word;
        }
    }
    double lookupSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        floorSeconds += tokenisingSeconds(*document);
        english()->forgetLookups();
        state.ResumeTiming();
        const double start = threadSeconds();
        int wrong = 0;
        for (const QString& word : std::as_const(misspelt))
            wrong += english()->isCorrect(word) ? 0 : 1;
        benchmark::DoNotOptimize(wrong);
        lookupSeconds += threadSeconds() - start;
    }
    state.counters["distinct_misspelt"] = misspelt.size();
    state.counters["per_tokenise"] = floorSeconds > 0 ? lookupSeconds / floorSeconds : 0;
}
BENCHMARK(BM_SpellingPass_MisspeltLookups)->Unit(benchmark::kMillisecond);

// Floor: the same paragraphs cut into words, nothing looked up.
void BM_SpellingPass_TokeniseFloor(benchmark::State& state)
{
    int misspellings = 0;
    QTextDocument* document = checkedText(&misspellings);
    for (auto _ : state)
        benchmark::DoNotOptimize(tokenise(*document));
}
BENCHMARK(BM_SpellingPass_TokeniseFloor)->Unit(benchmark::kMillisecond);

// One step of the idle look-ups that make F7's pass warm: the first few
// hundred words of a changed text asked of the dictionary. Each step must
// stay short, as the user may come back at any moment.
void BM_SpellingUpkeepStep(benchmark::State& state)
{
    int misspellings = 0;
    QTextEdit editor;
    editor.setDocument(checkedText(&misspellings)->clone(&editor));
    SpellingUpkeep::instance().setLanguageSource([] { return english()->language(); });
    SpellingUpkeep::instance().watch(&editor);
    QTextCursor end(editor.document());
    end.movePosition(QTextCursor::End);
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        english()->forgetLookups();
        end.insertText(QStringLiteral(" "));
        state.ResumeTiming();
        const bool more = SpellingUpkeep::instance().step();
        benchmark::DoNotOptimize(more);
        ++steps;
    }
    state.counters["lookups_per_step"] = SpellingUpkeep::kLookupsPerStep;
}
BENCHMARK(BM_SpellingUpkeepStep)->Unit(benchmark::kMillisecond);

// From pressing F7 (dictionary loaded) to the first finding with its suggestions.
void BM_FirstFlaggedWord(benchmark::State& state)
{
    int misspellings = 0;
    QTextDocument* document = checkedText(&misspellings);
    for (auto _ : state) {
        english()->forgetLookups();
        SpellingCheck check(english(), {});
        std::optional<TextIssue> issue = check.next(*document, 0);
        while (issue && issue->kind != TextIssue::Kind::Spelling)
            issue = check.next(*document, issue->position + issue->length);
        if (!issue) {
            state.SkipWithError("nothing flagged");
            return;
        }
        QStringList suggestions = check.suggestionsFor(issue->found);
        benchmark::DoNotOptimize(suggestions);
    }
}
BENCHMARK(BM_FirstFlaggedWord)->Unit(benchmark::kMillisecond);

// Once per program run: what the first F7 costs on top.
void BM_DictionaryLoad(benchmark::State& state)
{
    const QStringList folders = Speller::dictionaryFolders();
    for (auto _ : state) {
        Speller::setDictionaryFolders(folders); // forgets the loaded dictionaries
        QString error;
        std::shared_ptr<Speller> fresh = Speller::forLanguage(QStringLiteral("en_GB"), &error);
        benchmark::DoNotOptimize(fresh);
    }
}
BENCHMARK(BM_DictionaryLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
