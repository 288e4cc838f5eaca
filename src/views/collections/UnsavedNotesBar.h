#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace korvane {

class CollectionsLibrary;
class StoreFailureNote;

/// The notes typed for collection entries that were gone by the time they were saved: what was told,
/// and the notes themselves, read-only, to be copied until the user dismisses them. Hidden while
/// there are none.
class UnsavedNotesBar : public QWidget
{
    Q_OBJECT

public:
    explicit UnsavedNotesBar(CollectionsLibrary& library, QWidget* parent = nullptr);

    /// The notes as they are copied: each as typed, a blank line between two.
    QString notesText() const;

    QPushButton& copyButton() const { return *m_copy; }

    QPushButton& dismissButton() const { return *m_dismiss; }

private:
    void showUnsaved();
    void copy();

    CollectionsLibrary& m_library;
    StoreFailureNote* m_told;
    QPlainTextEdit* m_notes;
    QPushButton* m_copy;
    QPushButton* m_dismiss;
};

} // namespace korvane
