#pragma once

#include "models/DetailSection.h"

#include <QWidget>
#include <functional>

class QVBoxLayout;
#include <functional>

namespace korvane {

class AppDetailState;
struct PageContext;

/// Builds the view of one section of the detail page over the page's state. The view follows the
/// state's changes itself; it may draw nothing and take no space when it has nothing to show.
using DetailSectionBuilder =
    std::function<QWidget*(AppDetailState& state, const PageContext& context, QWidget* parent)>;

/// The builder of a section, or an empty function while the section has no view: the page then
/// leaves it out.
DetailSectionBuilder detailSectionBuilder(DetailSection section);

/// The builder of the page's header, or an empty function while it has no view.
DetailSectionBuilder detailHeaderBuilder();

/// Takes a section's previous content off screen and deletes it once control is back in the event
/// loop, so a button of it may be the one whose click led here.
void retire(QWidget* content);

/// The frame most sections are drawn in: a column on a rounded panel of the secondary background.
class SectionCard : public QWidget
{
    Q_OBJECT

public:
    explicit SectionCard(QWidget* parent = nullptr);

protected:
    /// The card itself, named `name` for a screen reader, takes the keyboard that was on a control of
    /// the content it replaces, and keeps it as the content is made anew (as its work goes on), until
    /// the user moves it: Qt would hand it on to a control outside the card each time.
    void holdKeyboardOfContent(const QString& name);

    /// Retires the drawn content and gives the column of a new one (children 10 apart) to fill.
    QVBoxLayout* replaceContent();
    /// Retires the drawn content: the card holds nothing.
    void clearContent();

    QWidget* content() const { return m_content; }

    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content = nullptr;
    bool m_holdsKeyboard = false;
};

} // namespace korvane
