#pragma once

#include <QObject>

#include <functional>

class QLineEdit;

namespace tavrel {

// The search box of a list screen: a click empties it for new text, and
// Enter runs the search with what was typed.
class SearchField : public QObject
{
    Q_OBJECT

public:
    using Search = std::function<void(const QString& text)>;
    SearchField(QLineEdit* field, Search search);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field;
    Search m_search;
};

} // namespace tavrel
