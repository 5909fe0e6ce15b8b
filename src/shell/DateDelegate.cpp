/*
 * Gives every cell whose edit-role value is a QDate a plain line editor that reads and writes the
 * date as DateText text; every other cell goes to QStyledItemDelegate unchanged. setModelData
 * writes only a text that parses to a valid date; otherwise the model keeps its value and a
 * warning is posted to show later.
 */
#include "shell/DateDelegate.h"

#include "shell/MessageBox.h"
#include "store/DateText.h"

#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace tavrel {

bool DateDelegate::isDateCell(const QModelIndex& index)
{
    // Decided by the value's type, not by the column: a cell whose edit-role data is null or a
    // string gets the base editor.
    return index.data(Qt::EditRole).typeId() == QMetaType::QDate;
}

QString DateDelegate::refusedText(const QString& typed)
{
    // The example is 31 December of this year, where 31 and 12 cannot be taken for one another in
    // any short format.
    return QStringLiteral("\"%1\" is not a date. Please enter the date as %2, for example %3.")
        .arg(typed, DateText::shortFormat().toUpper(), DateText::toDisplay(QDate(QDate::currentDate().year(), 12, 31)));
}

QWidget* DateDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!isDateCell(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("DateEditor"));
    edit->setFrame(false);
    edit->setPlaceholderText(DateText::shortFormat().toUpper());
    return edit;
}

void DateDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // An editor that is not a QLineEdit, or a cell whose value is no longer a date, falls back to
    // the base delegate.
    if (!edit || !isDateCell(index)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    edit->setText(DateText::toDisplay(index.data(Qt::EditRole).toDate()));
}

void DateDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit || !isDateCell(index)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Trimmed so that spaces around the date do not make it refused.
    const QString typed = edit->text().trimmed();
    const QDate date = DateText::fromDisplay(typed);
    if (date.isValid()) {
        model->setData(index, date, Qt::EditRole);
        return;
    }
    // Told once the editor has gone: a box opened while the view closes
    // its editor would run inside the view's own handling of the key.
    QPointer<QWidget> view = qobject_cast<QWidget*>(parent());
    // The timer's context is the view when the delegate's parent is a widget, the model otherwise,
    // so the call is dropped if that object is gone; without the view the box opens with no
    // parent.
    QTimer::singleShot(0, view ? static_cast<QObject*>(view.data()) : model,
                       [view, typed] { MessageBox::warning(view ? view->window() : nullptr, refusedText(typed)); });
}

} // namespace tavrel
