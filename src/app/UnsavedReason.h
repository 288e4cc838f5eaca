#pragma once

#include <QCoreApplication>
#include <QString>
#include <string>

namespace korvane {

/// Why a change the user made was not saved, in the words every window tells it with: SQLite's own
/// texts ("database is locked") become sentences about the library and the disk, and any other
/// reason (a file's, the network's, a refusal) keeps its words. Each starts with a capital and has
/// no closing full stop, so that a list puts it in brackets and a message ends it as a sentence.
class UnsavedReason
{
    Q_DECLARE_TR_FUNCTIONS(UnsavedReason)

public:
    static QString text(const QString& reason);

    static QString text(const std::string& reason) { return text(QString::fromStdString(reason)); }
};

} // namespace korvane
