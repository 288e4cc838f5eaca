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
    return QString::fromStdString(UnicodeText::withoutActingControls(text));
}

QString cleaned(const QString& text)
{
    if (std::none_of(text.begin(), text.end(), isActing)) {
        return text;
    }
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (!isActing(c)) {
            shown += c;
        }
    }
    return shown;
}

} // namespace korvane::ShownText
