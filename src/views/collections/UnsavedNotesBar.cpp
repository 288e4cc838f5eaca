/*
 * Shows the notes the library could not save, with the reasons, and hides itself when there are
 * none. The library holds the list: its change signal runs showUnsaved, which rebuilds the whole
 * bar from it. Dismiss only asks the library to drop the notes, and the bar goes when the signal
 * comes back. The text box and the clipboard both take their text from notesText.
 */
#include "views/collections/UnsavedNotesBar.h"

#include "app/CollectionsLibrary.h"
#include "app/UnsavedReason.h"
#include "components/StoreFailureNote.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace korvane {

UnsavedNotesBar::UnsavedNotesBar(CollectionsLibrary& library, QWidget* parent)
    : QWidget(parent)
    , m_library(library)
    , m_told(new StoreFailureNote(this))
    , m_notes(new QPlainTextEdit(this))
    , m_copy(new QPushButton(this))
    , m_dismiss(new QPushButton(tr("Dismiss"), this))
{
    setObjectName(QStringLiteral("unsavedNotes"));
    m_notes->setObjectName(QStringLiteral("unsavedNotesText"));
    m_notes->setAccessibleName(tr("Notes not saved"));
    // The user's own text, to be selected and copied; nothing typed here would be saved.
    m_notes->setReadOnly(true);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Five lines at most; a longer text scrolls inside the box instead of pushing the page's
    // content down.
    m_notes->setMaximumHeight(m_notes->fontMetrics().lineSpacing() * 5);
    m_copy->setObjectName(QStringLiteral("copyUnsavedNotes"));
    m_dismiss->setObjectName(QStringLiteral("dismissUnsavedNotes"));
    connect(m_copy, &QPushButton::clicked, this, &UnsavedNotesBar::copy);
    connect(m_dismiss, &QPushButton::clicked, &m_library, &CollectionsLibrary::dismissUnsavedNotes);
    connect(&m_library, &CollectionsLibrary::unsavedNotesChanged, this, &UnsavedNotesBar::showUnsaved);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_dismiss);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 0);
    layout->setSpacing(6);
    layout->addWidget(m_told);
    layout->addWidget(m_notes);
    layout->addLayout(buttons);
    // Notes may have been left unsaved before this bar was made, and with none the bar must start
    // hidden.
    showUnsaved();
}

QString UnsavedNotesBar::notesText() const
{
    QStringList notes;
    for (const CollectionsLibrary::UnsavedNote& unsaved : m_library.unsavedNotes()) {
        notes << unsaved.note;
    }
    return notes.join(QStringLiteral("\n\n"));
}

void UnsavedNotesBar::showUnsaved()
{
    const auto& unsaved = m_library.unsavedNotes();
    if (unsaved.empty()) {
        // The keyboard leaves with the bar for the page's content, not for the next control Qt finds.
        const bool hadKeyboard = isAncestorOf(QApplication::focusWidget());
        // The focus was read before this point because hiding the bar moves it elsewhere, and the
        // answer would then be lost.
        m_told->clearFailure();
        m_notes->clear();
        setVisible(false);
        if (hadKeyboard && parentWidget()) {
            parentWidget()->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    QStringList told;
    for (const CollectionsLibrary::UnsavedNote& note : unsaved) {
        // The full stop is added here, so the reason's text is expected to come without one.
        told << UnsavedReason::text(note.told) + QLatin1Char('.');
    }
    // Three notes lost for the same reason give one line, while all three notes stay in the box
    // below.
    told.removeDuplicates();
    m_told->showFailure(told.join(QLatin1Char('\n')));
    m_notes->setPlainText(notesText());
    m_copy->setText(unsaved.size() == 1 ? tr("Copy Note") : tr("Copy Notes"));
    setVisible(true);
}

void UnsavedNotesBar::copy()
{
    // Takes the text from the library again, so a selection in the box does not narrow what is
    // copied.
    QGuiApplication::clipboard()->setText(notesText());
}

} // namespace korvane
