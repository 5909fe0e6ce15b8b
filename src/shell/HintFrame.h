#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QGroupBox;
class QLabel;
class QWidget;

namespace tavrel {

// The hint frame every screen has: FrameHelp (caption "Help") with LabelHelp.
// The mouse over a control with a hint shows that hint; over the bare window
// it hides the frame. A hint may be computed when shown, for hints built
// from the current company's or contact's name.
class HintFrame : public QObject
{
    Q_OBJECT

public:
    // Makes the frame and its label as children of the screen.
    explicit HintFrame(QWidget* screen);

    QGroupBox* frame() const { return m_frame; }
    QLabel* label() const { return m_label; }

    void setHint(QWidget* control, const QString& text);
    void setHint(QWidget* control, std::function<QString()> text);
    QString hintOf(QWidget* control) const;

    // Watches every widget of the screen; call after the screen is built.
    void watch();

    void showHint(QWidget* control);
    void hide();
    // Reads the hint shown again, for a hint that changed with what its
    // control does now.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_screen;
    QGroupBox* m_frame;
    QLabel* m_label;
    QHash<QWidget*, std::function<QString()>> m_hints;
    QPointer<QWidget> m_shown;
    bool m_refreshQueued = false;
};

} // namespace tavrel
