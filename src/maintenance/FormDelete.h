#pragma once

#include "store/OldRecordPurge.h"

#include <QDate>
#include <QWidget>

#include <atomic>
#include <memory>

namespace Ui {
class FormDelete;
}

namespace tavrel {

class SharedDatabaseHold;

// How large and how full the shared database is, a backup on request, and
// the deletion of every activity dated before a day the user types. The
// deletion runs in batches on a worker, with the phase and the count shown
// as it goes; the maintenance screen follows, to compact the file.
class FormDelete : public QWidget
{
    Q_OBJECT

public:
    explicit FormDelete(QWidget* parent = nullptr);
    ~FormDelete() override;

    // The day typed, when the date field holds a whole, valid dd-mm-yyyy.
    QDate enteredDate() const;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showSize();
    void answerYes();
    bool makeBackup();
    void askForDate();
    void dateEdited();
    void startDeletion();
    void showProgress();
    void deletionEnded(bool ok, const QString& error);

    // Written by the worker, read by the screen.
    struct Progress
    {
        std::atomic<int> phase{0};
        std::atomic<qint64> done{0};
        std::atomic<qint64> total{0};
        OldRecordPurge::Counts deleted{};
    };

    std::unique_ptr<Ui::FormDelete> m_ui;
    std::shared_ptr<Progress> m_progress;
    std::unique_ptr<SharedDatabaseHold> m_hold;
    QString m_dateText;
    bool m_deleting = false;
    bool m_handedOver = false; // to the maintenance screen, at the end
};

} // namespace tavrel
