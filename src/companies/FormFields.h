#pragma once

#include <QWidget>

#include <memory>

class QCheckBox;
class QLineEdit;

namespace Ui {
class FormFields;
}

namespace tavrel {

class UserSettings;

// "Select Fields...": which of seven optional company fields this
// workstation shows. The company screen reads the settings from here.
class FormFields : public QWidget
{
    Q_OBJECT

public:
    explicit FormFields(QWidget* parent = nullptr);
    ~FormFields() override;

    // The setting of field n (1 to 7) as stored: "1", "0", or anything else.
    QString setting(int n) const;
    // Ticks the boxes whose setting is "1"; the others stay as they are.
    void showSettings();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void accept();
    void showStored();

    std::unique_ptr<Ui::FormFields> m_ui;
    std::unique_ptr<UserSettings> m_settings;
    QList<QLineEdit*> m_fields;
    QList<QCheckBox*> m_checks;
};

} // namespace tavrel
