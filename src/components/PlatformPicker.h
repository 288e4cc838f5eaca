#pragma once

#include "models/Platform.h"

#include <QWidget>

class QButtonGroup;
class QToolButton;

namespace korvane {

class AppState;

/// The segmented control of the platform every store query uses: Mac, iPhone, iPad. It writes the
/// application state and follows it when it changes elsewhere.
class PlatformPicker : public QWidget
{
    Q_OBJECT

public:
    explicit PlatformPicker(AppState& appState, QWidget* parent = nullptr);

    QToolButton* button(Platform platform) const;

    /// "Mac", "iPhone", "iPad".
    static QString optionText(Platform platform);
    /// "macbook", "iphone", "ipad".
    static QString optionSymbol(Platform platform);

private:
    void showState();

    AppState& m_appState;
    QButtonGroup* m_group;
};

} // namespace korvane
