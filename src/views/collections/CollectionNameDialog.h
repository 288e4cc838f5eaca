#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

/// The "New Collection" prompt: a name field, an optional message under the title, "Create" (the
/// default button) and "Cancel". Window-modal over its parent; it does nothing with the name itself.
class CollectionNameDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CollectionNameDialog(QWidget* parent = nullptr);

    void setMessage(const QString& message);

    QLineEdit& nameField() { return *m_name; }

    QPushButton& createButton() { return *m_create; }

    QPushButton& cancelButton() { return *m_cancel; }

signals:
    /// "Create" was chosen with the field's text as it stands.
    void createRequested(const QString& name);

private:
    QLabel* m_message;
    QLineEdit* m_name;
    QPushButton* m_create;
    QPushButton* m_cancel;
};

} // namespace korvane
