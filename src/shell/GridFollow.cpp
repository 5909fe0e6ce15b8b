/*
 * Ties a grid's current row to a record set's position in both directions with two connections. A
 * row picked in the grid is passed to moveTo. When the set refuses the move, the refusal is
 * reported and the grid is put back, from a queued call. When the set's current row changes, the
 * grid is moved to match.
 */
#include "shell/GridFollow.h"

#include "store/RecordSet.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPointer>

namespace tavrel {

namespace {

void pickCurrent(QAbstractItemView* grid, RecordSet* records)
{
    // Uses the set's position and column 0. The index is invalid when the position is not a row of
    // the model, and then the grid is left alone.
    const QModelIndex current = grid->model()->index(records->position(), 0);
    // The grid is moved only when its row differs, which avoids raising currentRowChanged again
    // for the same row.
    if (current.isValid() && grid->currentIndex().row() != current.row())
        grid->setCurrentIndex(current);
}

} // namespace

void followGrid(QAbstractItemView* grid, RecordSet* records, const SayRefusal& say)
{
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, records,
                     [grid, records, say](const QModelIndex& current) {
                         // An invalid index, the row already current, or a move the set accepts
                         // ends the handling here. Only a refused move goes on.
                         if (!current.isValid() || current.row() == records->position() ||
                             records->moveTo(current.row()))
                             return;
                         // A guarded pointer, because the grid may be destroyed before the queued
                         // call runs.
                         const QPointer<QAbstractItemView> view(grid);
                         // The error is read now, before later calls can change lastError.
                         const QString error = records->lastError();
                         // Queued on records, so the grid is put back only after it has finished
                         // handling the click that moved it.
                         QMetaObject::invokeMethod(
                             records,
                             [view, records, say, error] {
                                 if (say)
                                     say(error);
                                 if (view)
                                     pickCurrent(view, records);
                             },
                             Qt::QueuedConnection);
                     });
    QObject::connect(records, &RecordSet::currentChanged, grid, [grid, records] { pickCurrent(grid, records); });
}

} // namespace tavrel
