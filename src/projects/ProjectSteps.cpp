// The project screen's action steps: a new step with its date and text, the
// follow-up task it may carry, and changes to the steps in the grid.
#include "projects/FormProjects.h"
#include "ui_FormProjects.h"

#include "office/CalendarItem.h"
#include "projects/ActionStepModel.h"
#include "projects/ProjectQueries.h"
#include "projects/ProjectTexts.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "store/Clock.h"
#include "store/DateText.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

namespace tavrel {

// Starts a new row in m_steps with the project and company keys filled in. The row gets its date
// in chooseStepDate and its text in actionTextChanged, and saveActionStep stores it. An m_picked
// of 0 means no project is chosen.
void FormProjects::newActionStep()
{
    if (m_picked == 0 || !m_steps->isOpen()) {
        MessageBox::information(this, ProjectTexts::selectProjectFirst());
        return;
    }
    if (!m_steps->addNew()) {
        MessageBox::critical(this, m_steps->lastError());
        return;
    }
    if (!m_steps->setValues(
            {{ProjectStepColumns::ProjectKey, m_picked}, {ProjectStepColumns::CompanyKey, loadedCompanyKey()}})) {
        MessageBox::critical(this, m_steps->lastError());
        return;
    }
    {
        // The blocker keeps the clear from running actionTextChanged, which would write an empty
        // text into the row just added.
        const QSignalBlocker blocker(m_ui->TextAction);
        m_ui->TextAction->clear();
    }
    m_ui->TextDate->clear();
    m_ui->FrameAction->hide();
    m_ui->CommandNewAction->setEnabled(false);
    // Disabling the project list and New Action keeps the user on this project while the new row
    // is unfinished.
    m_ui->DBListProjects->setEnabled(false);
    m_ui->MonthView1->setSelectedDate(Clock::today());
    m_ui->MonthView1->show();
    m_ui->MonthView1->setFocus();
    hints()->label()->setText(ProjectTexts::selectDate());
    hints()->frame()->show();
}

void FormProjects::chooseStepDate(const QDate& date)
{
    // Only a new row takes a date from the calendar; clicks at other times are ignored.
    if (!m_steps->isNewRow())
        return;
    m_ui->FrameNew->show();
    m_ui->TextDate->setText(DateText::toDisplay(date));
    if (!m_steps->setValue(ProjectSql::StepDate, date)) {
        MessageBox::critical(this, m_steps->lastError());
        return;
    }
    m_ui->CommandSaveAction->show();
    m_ui->CommandFollowUp->show();
    m_ui->MonthView1->hide();
    hints()->hide();
    m_ui->TextAction->setFocus();
}

void FormProjects::actionTextChanged()
{
    const QString text = m_ui->TextAction->toPlainText();
    const QString line = ProjectTexts::oneLine(text);
    if (line != text) {
        // A pasted paragraph break becomes a blank.
        const QSignalBlocker blocker(m_ui->TextAction);
        m_ui->TextAction->setPlainText(line);
        // setPlainText puts the cursor at the start, so it is moved back to the end to let typing
        // continue.
        m_ui->TextAction->moveCursor(QTextCursor::End);
    }
    // m_steps is tested here, unlike in the other handlers, so a text change with no recordset
    // writes nothing.
    if (m_steps && m_steps->isNewRow() && !m_steps->setValue(ProjectSql::StepText, line))
        MessageBox::critical(this, m_steps->lastError());
}

void FormProjects::setEditingSteps(bool editing)
{
    if (!m_stepModel)
        return;
    m_stepModel->setEditable(editing);
    // The edit triggers follow the model's flag, so the grid opens no editor while the model
    // refuses edits.
    m_ui->DBGrid1->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                 QAbstractItemView::AnyKeyPressed
                                           : QAbstractItemView::NoEditTriggers);
}

bool FormProjects::eventFilter(QObject* watched, QEvent* event)
{
    // Delete in an editable grid removes the current step. The key is consumed even with no valid
    // index, so it never reaches the grid.
    if (watched == m_ui->DBGrid1 && event->type() == QEvent::KeyPress && m_stepModel->isEditable() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        const QModelIndex current = m_ui->DBGrid1->currentIndex();
        if (current.isValid() && !m_stepModel->removeStep(current.row()))
            MessageBox::critical(this, m_steps->lastError());
        return true;
    }
    if (watched == m_ui->TextAction && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter are swallowed with a beep; breaks that arrive by paste are flattened in
        // actionTextChanged.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A step is one paragraph.
            QApplication::beep();
            return true;
        }
    }
    return RecordScreen::eventFilter(watched, event);
}

void FormProjects::saveActionStep()
{
    // Unfinished rows are discarded before the pending ones are stored. Either failure shows
    // m_steps' error, even when the discard failed.
    if (!discardUnfinishedRows() || !m_steps->storePending()) {
        MessageBox::critical(this, m_steps->lastError());
        return;
    }
    reopen();
}

void FormProjects::startFollowUp()
{
    m_ui->FrameFollowUp->show();
    m_ui->MonthView2->setSelectedDate(Clock::today());
    m_ui->MonthView2->show();
    m_ui->CommandSaveAction->hide();
    m_ui->CommandFollowUp->hide();
    hints()->label()->setText(ProjectTexts::selectFollowUpDate());
    hints()->frame()->show();
}

// The chosen date is written to the project's follow-up date. The note is then rebuilt through
// followUpAllToggled, so it matches the checkbox as it stands.
void FormProjects::chooseFollowUpDate(const QDate& date)
{
    if (m_picked == 0)
        return;
    m_ui->MonthView2->setSelectedDate(date);
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->DATE02, m_ui->TEXT04, m_ui->Check1, m_ui->CommandOutlook})
        w->show();
    hints()->hide();
    m_ui->MonthView2->hide();
    m_ui->DATE02->setText(DateText::toDisplay(date));
    if (!m_projects->setValue(ProjectColumns::FollowUpDate, date))
        MessageBox::critical(this, m_projects->lastError());
    m_ui->Check1->setText(ProjectTexts::followUpAllCaption(companyName()));
    followUpAllToggled(m_ui->Check1->isChecked());
}

void FormProjects::followUpAllToggled(bool all)
{
    if (m_picked == 0)
        return;
    // For company X and project P, the note reads "X: Follow up on all projects." when checked, or
    // "X: Follow up on P." when unchecked.
    const QString note = all ? ProjectTexts::followUpAll(companyName())
                             : ProjectTexts::followUp(companyName(), projectText(ProjectColumns::Name));
    m_ui->TEXT04->setText(note);
    if (!m_projects->setValue(ProjectColumns::FollowUpNote, note))
        MessageBox::critical(this, m_projects->lastError());
}

void FormProjects::saveFollowUp()
{
    if (m_picked == 0)
        return;
    // The date chosen travels as a date, never read back from its text.
    const QDate due = m_ui->MonthView2->selectedDate();
    QString path, error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The calendar task is saved first, and the rows are stored only after it succeeds, so a
    // failed save leaves the pending rows unstored.
    const bool saved = CalendarItem::task(m_ui->TEXT04->text(), due).save(&path, &error);
    QApplication::restoreOverrideCursor();
    if (!saved) {
        MessageBox::critical(this, error);
        return;
    }
    MessageBox::information(this, ProjectTexts::followUpSaved());
    if (!discardUnfinishedRows() || !m_steps->storePending() || !m_projects->storePending()) {
        // Any of the three steps may have failed, so both recordsets' errors are joined into one
        // message.
        MessageBox::critical(this, m_steps->lastError() + m_projects->lastError());
        return;
    }
    reopen();
}

} // namespace tavrel
