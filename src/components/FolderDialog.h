#pragma once

#include <QFileDialog>
#include <QString>
#include <optional>

class QLabel;

namespace korvane {

/// A folder chooser with a short title, the sentence that says what the folder is for above the
/// folders, and its own accept button text. Main thread.
class FolderDialog : public QFileDialog
{
    Q_OBJECT

public:
    struct Texts
    {
        QString title;
        QString message;
        QString acceptLabel;
    };

    FolderDialog(QWidget* parent, const Texts& texts, const QString& startFolder);

    /// The sentence above the folders.
    QLabel& messageLabel() { return *m_message; }

    /// Asks as a sheet of the parent's window and waits for the answer: the chosen folder, or
    /// nothing when the user cancels.
    static std::optional<QString> choose(QWidget* parent, const Texts& texts, const QString& startFolder);

private:
    QLabel* m_message;
};

} // namespace korvane
