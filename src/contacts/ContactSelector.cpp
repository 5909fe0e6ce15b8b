#include "contacts/ContactSelector.h"

#include "contacts/ContactTexts.h"
#include "store/RecordSet.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

namespace tavrel {

namespace {

// How many contacts of one first name a typed last name is looked for in.
constexpr int kSameFirstName = 2000;

} // namespace

ContactSelector::ContactSelector(QComboBox* combo, RecordSet* contacts, QString firstName, QString lastName,
                                 QObject* parent)
    : QObject(parent), m_combo(combo), m_contacts(contacts), m_firstName(std::move(firstName)),
      m_lastName(std::move(lastName))
{
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    // Long lists: no completer or size pass that would read every contact.
    m_combo->setCompleter(nullptr);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(24);
    m_combo->setMaxVisibleItems(20);
    auto* view = new QListView(m_combo);
    view->setUniformItemSizes(true);
    view->setLayoutMode(QListView::Batched);
    m_combo->setView(view);
    connect(m_combo, &QComboBox::activated, this, &ContactSelector::pick);
    connect(m_combo->lineEdit(), &QLineEdit::textEdited, this, &ContactSelector::typeAhead);
    connect(m_contacts, &RecordSet::currentChanged, this, &ContactSelector::showCurrent);
    connect(m_contacts, &RecordSet::rowsReset, this, &ContactSelector::showCurrent);
    m_combo->installEventFilter(this);
    m_combo->lineEdit()->installEventFilter(this);
}

QString ContactSelector::nameAt(int position) const
{
    return ContactTexts::fullName(m_contacts->valueAt(position, m_contacts->columnIndex(m_firstName)).toString(),
                                  m_contacts->valueAt(position, m_contacts->columnIndex(m_lastName)).toString());
}

int ContactSelector::find(const QString& typed) const
{
    if (typed.isEmpty() || !m_contacts->isOpen())
        return -1;
    const QString firstWord = typed.section(QLatin1Char(' '), 0, 0);
    const int first = m_contacts->findFirst(m_firstName, firstWord, RecordSet::Order::NoCase);
    if (first < 0 || !typed.contains(QLatin1Char(' ')))
        return first;
    // A last name typed too: among the contacts of that first name.
    const int count = m_contacts->recordCount();
    const int firstNameColumn = m_contacts->columnIndex(m_firstName);
    for (int row = first; row < count && row < first + kSameFirstName; ++row) {
        if (!m_contacts->valueAt(row, firstNameColumn).toString().startsWith(firstWord, Qt::CaseInsensitive))
            break;
        if (nameAt(row).startsWith(typed, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

void ContactSelector::typeAhead(const QString& typed)
{
    const int position = find(typed);
    if (position < 0)
        return;
    // The name is completed in the field; Enter or a pick makes it current.
    m_showing = true;
    const QString full = nameAt(position);
    {
        const QSignalBlocker blocker(m_combo);
        m_combo->setCurrentIndex(position);
    }
    m_combo->lineEdit()->setText(full);
    m_combo->lineEdit()->setSelection(static_cast<int>(typed.size()), static_cast<int>(full.size() - typed.size()));
    m_showing = false;
}

void ContactSelector::pick(int position)
{
    // A move that is refused leaves the contact it had (the record set says why).
    if (position >= 0 && position != m_contacts->position())
        static_cast<void>(m_contacts->moveTo(position));
    showCurrent();
}

void ContactSelector::showCurrent()
{
    if (m_showing)
        return;
    m_showing = true;
    const int position = m_contacts->hasCurrent() ? m_contacts->position() : -1;
    {
        const QSignalBlocker blocker(m_combo);
        m_combo->setCurrentIndex(position);
    }
    m_combo->setEditText(position < 0 ? QString() : m_combo->itemText(position));
    m_showing = false;
}

bool ContactSelector::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == m_combo) {
        // Typing replaces the name shown; selected after the click that
        // brought the focus has placed its cursor.
        QTimer::singleShot(0, m_combo, [combo = m_combo] {
            if (combo->hasFocus())
                combo->lineEdit()->selectAll();
        });
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int position = find(m_combo->lineEdit()->text().trimmed());
            if (position >= 0)
                pick(position);
            else
                showCurrent();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavrel
