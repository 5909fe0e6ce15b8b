#pragma once

#include "shell/BackgroundTask.h"

#include <QWidget>

#include <functional>

#include <memory>

namespace Ui {
class FormMaintenance;
}

namespace tavrel {

class HintFrame;

// The housekeeping of the local installation: scratch files, compaction of
// the shared database, blank companies, and the exchange with the team's
// master. Work on the database file runs on a worker after the shared
// database was released; closing the screen brings the main menu back.
class FormMaintenance : public QWidget
{
    Q_OBJECT

public:
    explicit FormMaintenance(QWidget* parent = nullptr);
    ~FormMaintenance() override;

    HintFrame* hints() const { return m_hints; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeControls();
    void installHints();
    void showSize(bool shortMegabytes);
    void showLastSynchronisation();
    void deleteTemporaryFiles();
    void compact();
    void removeBlankEntries();
    void chooseSynchronisation();
    void chooseReplicaCreation();
    void choosePaths(const QString& masterCaption, const QString& replicaCaption, QWidget* command);
    void showPathFields(bool shown);
    void browseMaster();
    void browseReplica();
    void synchronise();
    void createReplica();
    bool releaseDatabase();
    void setWorking(const QString& status);
    void endWorking();
    // Work on the shared database file: the screens let it go first, none
    // opens it again meanwhile, and done hears the outcome on this thread.
    void workOnTheFile(const QString& status, const BackgroundTask::Work& work,
                       const std::function<void(bool, const QString&)>& done);

    std::unique_ptr<Ui::FormMaintenance> m_ui;
    HintFrame* m_hints = nullptr;
    bool m_working = false;
};

} // namespace tavrel
