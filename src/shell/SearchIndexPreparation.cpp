/*
 * Installs the text search index for a target and brings it up to date under a busy pointer. A
 * window-modal progress dialog is shown only when more than one batch of rows is pending.
 */
#include "shell/SearchIndexPreparation.h"

#include "shell/Pointer.h"

#include <QProgressDialog>

#include <memory>

namespace tavrel {

bool prepareSearchIndex(QWidget* screen, Database& db, const TextSearchIndex::Target& target,
                        const QString& progressText)
{
    TextSearchIndex index(db, target);
    QString error;
    if (!index.install(&error))
        return false;
    std::unique_ptr<QProgressDialog> progress;
    if (index.pendingCount() > TextSearchIndex::kBatch) {
        progress = std::make_unique<QProgressDialog>(progressText, QString(), 0, 100, screen);
        progress->setWindowModality(Qt::WindowModal);
        // A minimum duration of zero shows the dialog at once, not after Qt's usual delay.
        progress->setMinimumDuration(0);
    }
    BusyPointer busy;
    return index.bringUpToDate(&error, [&progress](int percent) {
        if (progress)
            progress->setValue(percent);
    });
}

} // namespace tavrel
