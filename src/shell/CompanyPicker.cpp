#include "shell/CompanyPicker.h"

#include "shell/CurrentCompany.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

namespace tavrel {

CompanyPicker::CompanyPicker(QComboBox* combo, CurrentCompany* companies, QObject* parent)
    : QObject(parent), m_combo(combo), m_screen(companies ? companies->screen() : nullptr), m_company(companies)
{
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    // Long lists: no completer or size pass that would read every company.
    m_combo->setCompleter(nullptr);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(28);
    m_combo->setMaxVisibleItems(20);
    auto* view = new QListView(m_combo);
    view->setUniformItemSizes(true);
    view->setLayoutMode(QListView::Batched);
    m_combo->setView(view);
    if (companies && companies->listModel())
        m_combo->setModel(companies->listModel());
    connect(m_combo, &QComboBox::activated, this, &CompanyPicker::pickPosition);
    connect(m_combo->lineEdit(), &QLineEdit::textEdited, this, &CompanyPicker::typeAhead);
    if (companies && companies->list())
        connect(companies->list(), &RecordSet::currentChanged, this, &CompanyPicker::showCurrent);
    // The keyboard reaches the combo box (the line edit's focus proxy); the
    // line edit is watched too for keys sent to it directly.
    m_combo->installEventFilter(this);
    m_combo->lineEdit()->installEventFilter(this);
    showCurrent();
}

CurrentCompany* CompanyPicker::company() const
{
    // Nothing once the company screen is gone.
    return m_screen ? m_company : nullptr;
}

int CompanyPicker::currentPosition() const
{
    const RecordSet* list = company() ? company()->list() : nullptr;
    return list && list->hasCurrent() && !list->isNewRow() ? list->position() : -1;
}

void CompanyPicker::showCurrent()
{
    const RecordSet* list = company() ? company()->list() : nullptr;
    if (m_showing || !list)
        return;
    m_showing = true;
    m_combo->setCurrentIndex(list->hasCurrent() && !list->isNewRow() ? list->position() : -1);
    if (m_combo->currentIndex() < 0)
        m_combo->setEditText(QString());
    m_showing = false;
}

void CompanyPicker::pickPosition(int position)
{
    const RecordSet* list = company() ? company()->list() : nullptr;
    if (!list || position < 0)
        return;
    const QVariant key = list->valueAt(position, list->columnIndex(CompanyColumns::Key));
    // A message about a refused move takes the focus; that is no new pick.
    m_picking = true;
    const bool moved = company()->pickCompany(key.toLongLong());
    m_picking = false;
    if (moved)
        emit picked();
    // Shown again either way: a refused move leaves the company it had.
    showCurrent();
}

void CompanyPicker::pickTyped()
{
    const RecordSet* list = company() ? company()->list() : nullptr;
    if (!list)
        return;
    const QString typed = m_combo->lineEdit()->text().trimmed();
    int position = m_combo->currentIndex();
    if (position < 0 || m_combo->itemText(position).compare(typed, Qt::CaseInsensitive) != 0)
        position = company()->findName(typed);
    if (typed.isEmpty() || position < 0 || m_combo->itemText(position).compare(typed, Qt::CaseInsensitive) != 0) {
        // No company has that name: the picker shows the current one again.
        showCurrent();
        return;
    }
    pickPosition(position);
}

void CompanyPicker::typeAhead(const QString& typed)
{
    if (!company() || typed.isEmpty())
        return;
    const int position = company()->findName(typed);
    if (position < 0)
        return;
    // The matching name is completed in the field; Enter, Tab or a click makes it current.
    m_showing = true;
    m_combo->setCurrentIndex(position);
    const QString full = m_combo->itemText(position);
    m_combo->lineEdit()->setText(full);
    m_combo->lineEdit()->setSelection(static_cast<int>(typed.size()), static_cast<int>(full.size() - typed.size()));
    m_showing = false;
}

bool CompanyPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pickTyped();
            return true;
        }
        // Tab takes the typed company along and moves on.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            pickTyped();
    } else if (event->type() == QEvent::FocusOut && watched == m_combo && !m_picking && !m_combo->view()->isVisible()) {
        // Left by a click elsewhere: the typed company comes along, or the
        // picker shows the current one again, never a third.
        if (m_combo->currentIndex() != currentPosition() ||
            m_combo->lineEdit()->text() != m_combo->itemText(m_combo->currentIndex()))
            pickTyped();
    } else if (event->type() == QEvent::FocusIn && watched == m_combo) {
        // Typing replaces the shown name; selected after the click that
        // brought the focus has placed its cursor.
        QTimer::singleShot(0, m_combo, [combo = m_combo] {
            if (combo->hasFocus())
                combo->lineEdit()->selectAll();
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavrel
