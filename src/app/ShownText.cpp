#include "app/ShownText.h"

#include "models/UnicodeText.h"

#include <algorithm>

namespace korvane::ShownText {

namespace {

bool isActing(QChar c)
{
    // Every acting control is in the Basic Multilingual Plane; a surrogate never is one.
    return !c.isSurrogate() && UnicodeText::isActingControl(c.unicode());
}

} // namespace

QString from(std::string_view text)
{
    // A carriage return alone ends a line as a line feed does, rather than vanish and join two words.
    return QString::fromStdString(UnicodeText::withShownLineBreaks(text));
}

QString cleaned(const QString& text)
{
    const auto changes = [](QChar c) {
        return isActing(c) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    };
    if (std::none_of(text.begin(), text.end(), changes)) {
        return text;
    }
    return from(text.toStdString());
}

QString lineFrom(std::string_view text)
{
    return QString::fromStdString(UnicodeText::shownOnOneLine(text));
}

QString line(const QString& text)
{
    return lineFrom(text.toStdString());
}

} // namespace korvane::ShownText
