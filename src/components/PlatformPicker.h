#pragma once

#include "models/Platform.h"

#include <QWidget>

class QButtonGroup;
class QToolButton;

namespace korvane {

class AppState;

/// The segmented control of the platform every store query uses: Mac, iPhone, iPad. Made over the
/// application state it writes the state and follows it when it changes elsewhere; made with a
/// platform of its own it only tells of each choice.
class PlatformPicker : public QWidget
{
    Q_OBJECT

public:
    explicit PlatformPicker(AppState& appState, QWidget* parent = nullptr);
    explicit PlatformPicker(Platform platform, QWidget* parent = nullptr);

    /// Shows the platform as chosen, without telling of it.
    void setPlatform(Platform platform);

    QToolButton* button(Platform platform) const;

    /// "Mac", "iPhone", "iPad".
    static QString optionText(Platform platform);
    /// "macbook", "iphone", "ipad".
    static QString optionSymbol(Platform platform);

signals:
    /// The user chose a platform.
    void platformChosen(Platform platform);

private:
    void build();
    void showState();

    AppState* m_appState = nullptr;
    QButtonGroup* m_group;
};

} // namespace korvane
