#pragma once

#include "store/TextSearchIndex.h"

#include <QString>

class QWidget;

namespace tavrel {

class Database;

// A text search index installed and brought up to date before a search,
// with the busy pointer, and a progress window over the screen when there
// is much to index (the first build on a large database). False leaves the
// search to read every row, with the same result.
bool prepareSearchIndex(QWidget* screen, Database& db, const TextSearchIndex::Target& target,
                        const QString& progressText);

} // namespace tavrel
