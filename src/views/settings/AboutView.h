#pragma once

#include "app/PageContext.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

class QLabel;

namespace korvane {

class LiveQueryBase;

/// The About sheet: the application's icon, name, version and tagline, four counts of the local
/// library that follow the store while the sheet is open, and where the data comes from. Main thread.
class AboutView : public QWidget
{
    Q_OBJECT

public:
    explicit AboutView(const PageContext& context, QWidget* parent = nullptr);

    /// "Version 1.2 (57)"; a missing version reads 1.0 and a missing build 1.
    static QString versionText(std::optional<std::string_view> shortVersion, std::optional<std::string_view> build);

    /// The shown count of a row ("Apps known", "Prices recorded", "Watched", "Owned"), as text: a dash
    /// while the count could not be read.
    QString countText(int row) const;

    /// Why a count could not be read, or empty while every one was.
    QString failureText() const;

    /// True once every count has been read.
    bool isLoaded() const;

private:
    void showCount(std::size_t row);
    void showFailure();
    void nameCount(std::size_t row);

    std::array<LiveQueryBase*, 4> m_queries{};
    std::array<QString, 4> m_labels;
    std::array<QLabel*, 4> m_counts{};
    QLabel* m_failure = nullptr;
};

} // namespace korvane
