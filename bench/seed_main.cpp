// tavrel-seed: fills a home folder with generated data for demos and benchmarks.
#include "DataGenerator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace tavrel;

// Exit status 2 means the arguments were refused before any data was made, and 1 means
// DataGenerator::fill failed; only 0 reports counts. Companies and seed have defaults ("1000" and
// "1"), so without --seed every run uses seed 1.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Fills a Tavrel home folder with generated, repeatable data.");
    parser.addHelpOption();
    parser.addOption({"home", "The home folder to fill.", "DIR"});
    parser.addOption({"companies", "How many companies to add.", "N", "1000"});
    parser.addOption({"contacts",
                      "How many contacts to add in all, spread evenly over the companies (by default "
                      "each company has from none to four).",
                      "N"});
    parser.addOption({"seed", "The seed of the generator.", "S", "1"});
    parser.process(app);

    DataGenerator::Options options;
    options.home = parser.value("home");
    bool ok = false;
    options.companies = parser.value("companies").toInt(&ok);
    // toInt leaves ok false for text that is not a whole number (e.g. "12a"), so such a value is
    // refused here along with a missing folder and a negative count.
    if (options.home.isEmpty() || !ok || options.companies < 0) {
        std::fprintf(stderr, "tavrel-seed: give --home DIR and --companies N (a whole number)\n");
        return 2;
    }
    // --contacts has no default, so options.contacts keeps what Options starts with unless the
    // option is given. A positive count is refused without companies to spread it over, but 0
    // contacts with 0 companies passes.
    if (parser.isSet("contacts")) {
        options.contacts = parser.value("contacts").toLongLong(&ok);
        if (!ok || options.contacts < 0 || (options.contacts > 0 && options.companies == 0)) {
            std::fprintf(stderr, "tavrel-seed: --contacts must be a whole number, and needs companies\n");
            return 2;
        }
    }
    // toUInt refuses negative values such as "-1", as well as text.
    options.seed = parser.value("seed").toUInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "tavrel-seed: --seed must be a whole number\n");
        return 2;
    }
    // The timer covers only the fill, not the parsing of arguments.
    QElapsedTimer timer;
    timer.start();
    DataGenerator::Counts counts;
    QString error;
    if (!DataGenerator::fill(options, &counts, &error)) {
        std::fprintf(stderr, "tavrel-seed: %s\n", qPrintable(error));
        return 1;
    }
    // Elapsed milliseconds are divided by 1000.0 for seconds, e.g. 2340 ms prints as "2.3 s".
    std::printf("%d companies, %lld contacts, %d call reports, %d letters, %d projects, %d action steps, "
                "%d competitor rows in %.1f s\n",
                counts.companies, static_cast<long long>(counts.contacts), counts.callReports, counts.letters,
                counts.projects, counts.actionSteps, counts.competitorRows, timer.elapsed() / 1000.0);
    return 0;
}
