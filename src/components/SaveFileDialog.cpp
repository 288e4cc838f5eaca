#include "components/SaveFileDialog.h"

#include "components/FileDialogFolder.h"
#include "models/FileNames.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <algorithm>

namespace korvane::SaveFileDialog {

namespace {

QString dialogText(const char* source)
{
    return QCoreApplication::translate("SaveFileDialog", source);
}

bool isBidiControl(char16_t unit)
{
    return unit == 0x061C || unit == 0x200E || unit == 0x200F || (unit >= 0x202A && unit <= 0x202E) ||
           (unit >= 0x2066 && unit <= 0x2069);
}

// Characters that would end the name, break it over lines or show it in another order than stored.
bool isDroppedFromName(QChar c)
{
    const QChar::Category category = c.category();
    return c == u'/' || category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph || isBidiControl(c.unicode());
}

bool opensQuote(const QString& before)
{
    return before.isEmpty() || before.back().isSpace() ||
           QStringLiteral("([{\u2018\u201C-\u2013\u2014").contains(before.back());
}

QString withTypographicQuotes(const QString& text)
{
    QString quoted;
    quoted.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'"') {
            quoted += opensQuote(quoted) ? QChar(0x201C) : QChar(0x201D);
        } else {
            quoted += c;
        }
    }
    return quoted;
}

void keepTypedQuotes(QFileDialog& dialog)
{
    // A desktop's own dialog has no such field and takes quotes as they are.
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (field == nullptr) {
        return;
    }
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
        if (text.contains(u'"')) {
            const int cursor = field->cursorPosition();
            field->setText(withTypographicQuotes(text));
            field->setCursorPosition(cursor);
        }
    });
}

} // namespace

QString nameFilter(ContentType type)
{
    switch (type) {
    case ContentType::plainText:
        return dialogText("Plain Text (*.txt)");
    case ContentType::markdown:
        return dialogText("Markdown (*.md)");
    case ContentType::json:
        return dialogText("JSON (*.json)");
    case ContentType::commaSeparatedText:
        return dialogText("CSV (*.csv)");
    case ContentType::html:
        return dialogText("Web Page (*.html)");
    case ContentType::pdf:
        break;
    }
    return dialogText("PDF (*.pdf)");
}

QString proposable(const QString& name)
{
    QString kept;
    kept.reserve(name.size());
    // What leads the name is checked once the marks before it are gone: a name that starts with "-"
    // reads as an option to a command given the file, one that starts with "." is a hidden file.
    for (const QChar c : name) {
        if (!isDroppedFromName(c) && !((c == u':' || c == u'-' || c == u'.') && kept.isEmpty())) {
            kept += c;
        }
    }
    const bool onlyDots = std::all_of(kept.cbegin(), kept.cend(), [](QChar c) { return c == u'.'; });
    return onlyDots ? QString() : QString::fromStdString(FileNames::fitted(withTypographicQuotes(kept).toStdString()));
}

void propose(QFileDialog& dialog, const QString& name)
{
    const QString proposed = proposable(name);
    if (!proposed.isEmpty()) {
        dialog.selectFile(proposed);
    }
    keepTypedQuotes(dialog);
}

QFileDialog* make(QWidget* parent, const QString& title, ContentType type, const QString& name)
{
    auto* dialog = new QFileDialog(parent, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(nameFilter(type));
    const std::string_view extension = fileExtension(type);
    dialog->setDefaultSuffix(QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size())));
    FileDialogFolder::prepare(*dialog);
    propose(*dialog, name);
    return dialog;
}

} // namespace korvane::SaveFileDialog
