#pragma once

#include <QString>

namespace tavrel {

// The maker's name and addresses, and the program's version as the main
// menu shows it.
struct ProgramInfo
{
    static QString makerName() { return QStringLiteral("Tavrel Software"); }
    static QString website() { return QStringLiteral("https://www.tavrel.example"); }
    static QString quickStartPage() { return QStringLiteral("https://www.tavrel.example/quick-start"); }
    static QString faqPage() { return QStringLiteral("https://www.tavrel.example/faq"); }
    static QString build() { return QStringLiteral("Build 100605A"); }
    // The map service's search address; the place to find follows it.
    static QString mapSearchAddress() { return QStringLiteral("https://www.google.com/maps/search/?api=1&query="); }

    // "Version 7" and "Revision 2.0" for 7.2.0; no revision for 7.0.x.
    static QString versionLabel(const QString& version);
    static QString revisionLabel(const QString& version);
};

} // namespace tavrel
