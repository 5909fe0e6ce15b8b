#pragma once

#include <QStyledItemDelegate>

namespace tavrel {

// The editor of every date cell of a grid: a text field that takes the date
// as the grid shows it (the system's short format with a four-digit year,
// or ISO). A text that reads as no date is refused with a message and the
// cell keeps its date: a date is never guessed. Other cells are edited as
// the base delegate edits them.
class DateDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    static QString refusedText(const QString& typed);

private:
    static bool isDateCell(const QModelIndex& index);
};

} // namespace tavrel
