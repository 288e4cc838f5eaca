#pragma once

#include "models/AppReview.h"

#include <QFrame>

namespace korvane {

class LineLimitedLabel;

/// One review in full as a card of its own: stars, title and date; the body; the reviewer; and the
/// developer's response beside a blue bar. The body and the response can be selected and copied.
class ReviewCard : public QFrame
{
    Q_OBJECT

public:
    explicit ReviewCard(const AppReview& review, QWidget* parent = nullptr);

    const std::string& reviewId() const { return m_reviewId; }

    LineLimitedLabel& body() const { return *m_body; }

    /// Null when the review has no response.
    LineLimitedLabel* response() const { return m_response; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHeader(const AppReview& review);
    QWidget* makeResponse(const QString& text);

    std::string m_reviewId;
    LineLimitedLabel* m_body;
    LineLimitedLabel* m_response = nullptr;
};

} // namespace korvane
