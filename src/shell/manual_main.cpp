// tavrel-manual: builds Help.pdf from the chapter files of data/manual.
#include "shell/ManualBuilder.h"

#include <QGuiApplication>

#include <cstdio>

using namespace tavrel;

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    // After mid(1) drops the program name, the first argument is the output file and the rest are
    // chapters, so at least two are needed.
    const QStringList args = QGuiApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "Usage: tavrel-manual OUTPUT.pdf CHAPTER.html...\n");
        return 2;
    }
    QList<ManualBuilder::Chapter> chapters;
    QString error;
    // write runs only after every chapter was read.
    if (!ManualBuilder::readChapters(args.mid(1), &chapters, &error) ||
        !ManualBuilder::write(chapters, args.first(), &error)) {
        std::fprintf(stderr, "tavrel-manual: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
