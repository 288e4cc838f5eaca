#include "views/search/SearchDelay.h"

#include "models/TextMetrics.h"

#include <QCoroTimer>
#include <QString>

namespace korvane {

SearchDelay timerDelay()
{
    return [](std::chrono::milliseconds duration) -> QCoro::Task<> {
        co_await QCoro::sleepFor(duration);
    };
}

namespace {

bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

std::string searchTerm(const std::string& query)
{
    const QString text = QString::fromStdString(query);
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && isHorizontalSpace(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin).toStdString();
}

bool isShortTerm(const std::string& term)
{
    return graphemeCount(term) < 2;
}

} // namespace korvane
