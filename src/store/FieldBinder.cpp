/*
 * Keeps widget properties and the current record of a RecordSet in step, in both directions. bind
 * records a Binding and joins the widget's notify signal, or its textChanged(), to onWidgetEdited.
 * It then shows the current value at once. The record set's currentChanged and valueChanged
 * signals redraw the bindings. The m_showing flag is raised while a value is written either way,
 * so the echo from the other side is ignored. Values pass through toWidget and fromWidget to fit
 * the property's type and the column's kind.
 */
#include "store/FieldBinder.h"

#include "store/DateText.h"
#include "store/RecordSet.h"

#include <QDate>
#include <QMetaMethod>
#include <QMetaProperty>

namespace tavrel {

namespace {

// An empty name picks the widget's user property, and failing that its text property. An unknown
// name gives an invalid property, which bind refuses.
QMetaProperty findProperty(const QObject* widget, const QByteArray& name)
{
    const QMetaObject* meta = widget->metaObject();
    if (!name.isEmpty())
        return meta->property(meta->indexOfProperty(name.constData()));
    QMetaProperty user = meta->userProperty();
    if (user.isValid())
        return user;
    return meta->property(meta->indexOfProperty("text"));
}

QVariant toWidget(const QVariant& value, ColumnKind kind, QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool:
        // Text columns hold flags as "1" or "0", so only "1" checks a box; "true" shows unchecked.
        if (value.typeId() == QMetaType::QString)
            return value.toString() == QLatin1String("1");
        return value.isNull() ? false : value.toBool();
    case QMetaType::QDate:
        // Anything not already a QDate, null included, becomes an invalid date.
        return value.typeId() == QMetaType::QDate ? value : QVariant(QDate());
    case QMetaType::QString:
        if (value.typeId() == QMetaType::QDate)
            return DateText::toDisplay(value.toDate());
        return value.isNull() ? QString() : value.toString();
    default:
        Q_UNUSED(kind);
        return value;
    }
}

QVariant fromWidget(const QVariant& value, ColumnKind kind)
{
    // The reverse of the Bool case in toWidget: a checkbox bound to a Text or Memo column writes
    // "1" or "0".
    if (value.typeId() == QMetaType::Bool && (kind == ColumnKind::Text || kind == ColumnKind::Memo))
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value;
}

} // namespace

FieldBinder::FieldBinder(RecordSet* records, QObject* parent) : QObject(parent), m_records(records)
{
    connect(records, &RecordSet::currentChanged, this, &FieldBinder::showCurrent);
    connect(records, &RecordSet::valueChanged, this, &FieldBinder::onValueChanged);
}

bool FieldBinder::bind(QObject* widget, const QString& column, const QByteArray& property, Acceptor accept)
{
    if (!widget) {
        qWarning("No widget to bind to %s", qPrintable(column));
        return false;
    }
    const QMetaProperty meta = findProperty(widget, property);
    if (!meta.isValid()) {
        qWarning("%s has no property %s to bind to %s", qPrintable(widget->objectName()), property.constData(),
                 qPrintable(column));
        return false;
    }
    Binding binding{widget, column, meta.name(), std::move(accept)};
    m_bindings.append(binding);
    // A generic property has no typed signal, so the notify signal is joined by
    // its meta-method.
    // Some properties (a text edit's plain text) have no notify signal of their
    // own; the widget's textChanged() tells of their edits.
    QMetaMethod notify = meta.notifySignal();
    if (!notify.isValid()) {
        const int textChanged = widget->metaObject()->indexOfSignal("textChanged()");
        if (textChanged >= 0)
            notify = widget->metaObject()->method(textChanged);
    }
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("onWidgetEdited()"));
    if (notify.isValid() && slot.isValid())
        connect(widget, notify, this, slot);
    // A destroyed widget drops its bindings, so show and onWidgetEdited no longer reach it.
    connect(widget, &QObject::destroyed, this, [this, widget] { unbind(widget); });
    show(binding);
    return true;
}

void FieldBinder::unbind(QObject* widget)
{
    // The loop walks backwards, so removeAt does not shift entries not yet visited. Bindings whose
    // widget is already gone are pruned along the way.
    for (int i = m_bindings.size() - 1; i >= 0; --i)
        if (m_bindings[i].widget == widget || m_bindings[i].widget.isNull())
            m_bindings.removeAt(i);
    if (widget)
        disconnect(widget, nullptr, this, nullptr);
}

void FieldBinder::showCurrent()
{
    for (const Binding& b : std::as_const(m_bindings))
        show(b);
}

void FieldBinder::show(const Binding& binding)
{
    if (!binding.widget)
        return;
    QObject* widget = binding.widget.data();
    const QMetaObject* meta = widget->metaObject();
    const QMetaProperty property = meta->property(meta->indexOfProperty(binding.property.constData()));
    const int column = m_records->columnIndex(binding.column);
    const QVariant value = m_records->value(column);
    const QVariant shown = toWidget(value, m_records->columnKind(column), property.metaType());
    // An unchanged value is not written, so the widget sends no notify signal for it.
    if (property.read(widget) == shown)
        return;
    m_showing = true;
    property.write(widget, shown);
    m_showing = false;
}

void FieldBinder::onValueChanged(const QString& column)
{
    if (m_showing)
        return;
    for (const Binding& b : std::as_const(m_bindings))
        if (b.column.compare(column, Qt::CaseInsensitive) == 0)
            show(b);
}

void FieldBinder::onWidgetEdited()
{
    if (m_showing)
        return;
    QObject* widget = sender();
    const QList<Binding> bindings = m_bindings; // an acceptor may change the widget again
    for (const Binding& b : bindings) {
        if (b.widget != widget)
            continue;
        const QMetaObject* meta = widget->metaObject();
        const QMetaProperty property = meta->property(meta->indexOfProperty(b.property.constData()));
        const int column = m_records->columnIndex(b.column);
        // Edits made with no current row, to an unknown column, or to one the record set does not
        // let be written are dropped without a message.
        if (!m_records->hasCurrent() || column < 0 || !m_records->isWritable(b.column))
            continue;
        const QVariant edited = fromWidget(property.read(widget), m_records->columnKind(column));
        // An acceptor that returns false leaves the record as it was, while the widget keeps what
        // was typed.
        if (b.accept && !b.accept(edited))
            continue;
        // m_showing is raised around setValue so the valueChanged it sends does not write back
        // into the widget being edited.
        m_showing = true;
        const bool taken = m_records->setValue(b.column, edited);
        m_showing = false;
        if (!taken)
            emit editRefused(widget, m_records->lastError());
    }
}

} // namespace tavrel
