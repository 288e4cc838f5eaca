#pragma once

#include <QString>
#include <QWidget>

namespace korvane {

class LiveQueryBase;
class StoreFailureNote;

/// What stands where a page's records go while reading them from the library failed: what could not
/// be read and SQLite's reason, with Try Again, which reads again. So that a library that cannot be
/// read never looks empty, nor as the rows of an earlier read.
class LibraryReadFailureView : public QWidget
{
    Q_OBJECT

public:
    /// `text` says what could not be read, with %1 for the reason, which ends the sentence ("Couldn't
    /// read the watchlist: %1").
    LibraryReadFailureView(LiveQueryBase& query, QString text, QWidget* parent = nullptr);

    StoreFailureNote& note() const { return *m_note; }

    /// Has `note` tell the failure of the query's last read with `text` (as above), and hide once a
    /// read succeeds; its Try Again reads again. For a note beside rows that a failed read leaves
    /// unmarked or unfiltered.
    static void follow(StoreFailureNote& note, LiveQueryBase& query, const QString& text);

private:
    StoreFailureNote* m_note;
};

} // namespace korvane
