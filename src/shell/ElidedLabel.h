#pragma once

#include <QLabel>

namespace tavrel {

// A one-line label for texts that carry names of any length ("… was entered
// on …"): it never widens its window; a text too long for the room it has is
// shown shortened with an ellipsis, and whole as the label's tool tip.
// text() is always the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // Whether the text shown is shortened.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

} // namespace tavrel
