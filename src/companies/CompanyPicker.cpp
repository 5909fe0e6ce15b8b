#include "CompanyPicker.h"

#include "FormCompanies.h"
#include "MessageBox.h"
#include "ModalScope.h"
#include "RecordScreen.h"
#include "RecordSet.h"
#include "ScreenRegistry.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

namespace tavrel {

bool CompanyPicker::follow(QWidget* screen, QComboBox* selector, QPointer<FormCompanies>& companies,
                           CompanyPicker*& picker)
{
    auto* loaded = qobject_cast<FormCompanies*>(ScreenRegistry::instance().loaded(QStringLiteral("FormCompanies")));
    if (picker && loaded == companies)
        return false;
    if (picker) {
        // This may run from the old picker's own signal: it lets go of the
        // list at once and is deleted once that signal is over.
        picker->m_combo->removeEventFilter(picker);
        picker->m_combo->lineEdit()->removeEventFilter(picker);
        QObject::disconnect(picker->m_combo, nullptr, picker, nullptr);
        QObject::disconnect(picker->m_combo->lineEdit(), nullptr, picker, nullptr);
        picker->disconnect();
        ModalScope::deleteWhenSafe(picker);
    }
    picker = nullptr;
    companies = loaded;
    if (!loaded || !loaded->companies())
        return false;
    takePlaceOf(screen, loaded);
    picker = new CompanyPicker(selector, loaded, screen);
    return true;
}

void CompanyPicker::followReloading(RecordScreen* screen, QComboBox* selector, QPointer<FormCompanies>& companies,
                                    CompanyPicker*& picker)
{
    if (!follow(screen, selector, companies, picker))
        return;
    connect(picker, &CompanyPicker::picked, screen, [screen] {
        QString error;
        if (!screen->Load(&error))
            screen->loadFailed(error);
    });
}

void CompanyPicker::takePlaceOf(QWidget* screen, const FormCompanies* companies)
{
    // A company screen hidden behind another keeps the place it was last
    // shown in; one never shown has none yet.
    if (!companies || !companies->testAttribute(Qt::WA_WState_Created))
        return;
    screen->resize(companies->size());
    screen->move(companies->pos());
}

CompanyPicker::CompanyPicker(QComboBox* combo, FormCompanies* companies, QObject* parent)
    : QObject(parent), m_combo(combo), m_companies(companies)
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
    if (companies && companies->companies())
        connect(companies->companies(), &RecordSet::currentChanged, this, &CompanyPicker::showCurrent);
    // The keyboard reaches the combo box (the line edit's focus proxy); the
    // line edit is watched too for keys sent to it directly.
    m_combo->installEventFilter(this);
    m_combo->lineEdit()->installEventFilter(this);
    showCurrent();
}

int CompanyPicker::currentPosition() const
{
    RecordSet* list = m_companies ? m_companies->companies() : nullptr;
    return list && list->hasCurrent() && !list->isNewRow() ? list->position() : -1;
}

void CompanyPicker::showCurrent()
{
    if (m_showing || !m_companies || !m_companies->companies())
        return;
    RecordSet* list = m_companies->companies();
    m_showing = true;
    m_combo->setCurrentIndex(list->hasCurrent() && !list->isNewRow() ? list->position() : -1);
    if (m_combo->currentIndex() < 0)
        m_combo->setEditText(QString());
    m_showing = false;
}

void CompanyPicker::pickPosition(int position)
{
    if (!m_companies || !m_companies->companies() || position < 0)
        return;
    RecordSet* list = m_companies->companies();
    const QVariant key = list->valueAt(position, list->columnIndex(QStringLiteral("AUTONUMBER")));
    // A message about a refused move takes the focus; that is no new pick.
    m_picking = true;
    const bool moved = m_companies->pickCompany(key.toLongLong());
    m_picking = false;
    if (moved)
        emit picked();
    // Shown again either way: a refused move leaves the company it had.
    showCurrent();
}

void CompanyPicker::pickTyped()
{
    if (!m_companies || !m_companies->companies())
        return;
    const QString typed = m_combo->lineEdit()->text().trimmed();
    int position = m_combo->currentIndex();
    if (position < 0 || m_combo->itemText(position).compare(typed, Qt::CaseInsensitive) != 0)
        position = m_companies->companies()->findFirst(QStringLiteral("TEXT01"), typed, RecordSet::Order::NoCase);
    if (typed.isEmpty() || position < 0 || m_combo->itemText(position).compare(typed, Qt::CaseInsensitive) != 0) {
        // No company has that name: the picker shows the current one again.
        showCurrent();
        return;
    }
    pickPosition(position);
}

void CompanyPicker::typeAhead(const QString& typed)
{
    if (!m_companies || !m_companies->companies() || typed.isEmpty())
        return;
    const int position = m_companies->companies()->findFirst(QStringLiteral("TEXT01"), typed, RecordSet::Order::NoCase);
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
