/*
 * Watches a line edit through an event filter. A mouse press clears the text before the edit
 * handles the click. Return or Enter passes the current text to the search callback and consumes
 * the key, so the edit never receives it.
 */
#include "shell/SearchField.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace tavrel {

SearchField::SearchField(QLineEdit* field, Search search) : QObject(field), m_field(field), m_search(std::move(search))
{
    field->installEventFilter(this);
}

bool SearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_field->clear();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_search(m_field->text());
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavrel
