#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class FormSignature;
}

namespace tavrel {

// The user's signature, kept in User.db: shown with a default the first
// time, and inserted by OK at the cursor of the composer.
class FormSignature : public QWidget
{
    Q_OBJECT

public:
    explicit FormSignature(QWidget* parent = nullptr);
    ~FormSignature() override;

    // "Best Regards," with the user's name and company when they are known.
    static QString defaultText(const QString& name, const QString& company);
    // Stores the signature, inserts it into the visible composer (replacing
    // its selection, in the format at its cursor) and hides the window.
    void ok();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool store();

    std::unique_ptr<Ui::FormSignature> m_ui;
};

} // namespace tavrel
