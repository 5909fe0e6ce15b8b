#pragma once

#include "shell/CompanyScreen.h"

#include <QDate>

#include <memory>

namespace Ui {
class FormProjects;
}

class QTimer;

namespace tavrel {

class ActionStepModel;
class FieldBinder;
class RecordSet;

// The sales projects of the company that is current on the company screen,
// listed by status, each with its diary of dated action steps and a
// follow-up placed as a task in the desktop's calendar.
class FormProjects : public CompanyScreen
{
    Q_OBJECT

public:
    explicit FormProjects(QWidget* parent = nullptr);
    ~FormProjects() override;

    // Lists the active projects of the company screen's current company;
    // false with a reason when they cannot be read.
    bool Load(QString* error) override;

    qint64 companyKey() const { return loadedCompanyKey(); }
    // The project the user picked in the list, whose steps are shown and
    // which status changes and new steps act on; 0 when none is picked.
    qint64 pickedProject() const { return m_picked; }
    QString status() const { return m_status; }
    RecordSet* projects() const { return m_projects; }
    RecordSet* steps() const { return m_steps; }

    // One tick of the timer: clock, entry date and caption, set only when
    // they change.
    void refreshDerived();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openRecordSets();
    void placeSharedControls();
    void bindFields();
    void connectCommands();
    bool requery(const QString& status, QString* error);
    void showBrowsing();
    void clearPick();
    void pickProject(int row);
    void changeStatus(const QString& status);
    void newProject();
    void chooseIndustryGroup(int row);
    void nameProject(const QString& name);
    void finishProject();
    void newActionStep();
    void chooseStepDate(const QDate& date);
    void actionTextChanged();
    void saveActionStep();
    void startFollowUp();
    void chooseFollowUpDate(const QDate& date);
    void followUpAllToggled(bool all);
    void saveFollowUp();
    void deleteProject();
    void setEditingSteps(bool editing);
    bool acceptProbability(const QVariant& value);
    bool discardUnfinishedRows();
    void reopen();
    QString projectText(const QString& column) const;

    std::unique_ptr<Ui::FormProjects> m_ui;
    RecordSet* m_projects = nullptr;
    RecordSet* m_steps = nullptr;
    RecordSet* m_industryGroups = nullptr;
    RecordSet* m_projectTypes = nullptr;
    FieldBinder* m_binder = nullptr;
    ActionStepModel* m_stepModel = nullptr;
    QTimer* m_timer = nullptr;
    QString m_openError;
    QString m_status;
    qint64 m_picked = 0;
    bool m_refusing = false;
};

} // namespace tavrel
