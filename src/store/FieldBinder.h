#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace tavrel {

class RecordSet;

// Binds widgets to fields of a record set's current row through their
// properties, so the store layer needs no widget code: a line edit's text, a
// text edit's rich text, a check box's state, a pick list's current text, a
// label's text. The widget shows the field of every row that becomes current;
// the user's edits go to the record set, which stores them at its next move.
class FieldBinder : public QObject
{
    Q_OBJECT

public:
    explicit FieldBinder(RecordSet* records, QObject* parent = nullptr);

    // Decides whether an edit may go to the record set; a refused edit is
    // not stored (the screen tells the user why).
    using Acceptor = std::function<bool(const QVariant&)>;

    // Binds the widget's user property (or the named one) to a column.
    // A check box bound to a text column stores "1" and "0". False, with a
    // warning in the log, for a widget without that property: a fault of the
    // screen's code, not of anything the user did.
    bool bind(QObject* widget, const QString& column, const QByteArray& property = {}, Acceptor accept = {});
    void unbind(QObject* widget);

    // Shows the current row's values again in every bound widget.
    void showCurrent();

    RecordSet* records() const { return m_records; }

signals:
    // An edit the field cannot hold yet (a date typed halfway, text in a
    // number field): the row keeps its value and the widget what was typed,
    // so typing can go on; the screen may say why.
    void editRefused(QObject* widget, const QString& error);

private slots:
    // Joined to each widget's notify signal by name.
    void onWidgetEdited();

private:
    struct Binding
    {
        QPointer<QObject> widget;
        QString column;
        QByteArray property;
        Acceptor accept;
    };

    void show(const Binding& binding);
    void onValueChanged(const QString& column);

    RecordSet* m_records;
    QList<Binding> m_bindings;
    bool m_showing = false;
};

} // namespace tavrel
