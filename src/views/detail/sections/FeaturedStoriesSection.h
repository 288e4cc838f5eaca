#pragma once

#include <QWidget>

class QLabel;

namespace korvane {

class AppDetailState;
class FeaturedInSection;
class ImageLoader;
class SectionFailureNote;

/// The detail page's "Featured by Apple": a heading with the number of stories over the strip of
/// story cards, or the reason the stories could not be loaded.
class FeaturedStoriesSection : public QWidget
{
    Q_OBJECT

public:
    FeaturedStoriesSection(AppDetailState& state, ImageLoader& loader, QWidget* parent = nullptr);

    /// "1 story", "3 stories".
    static QString countText(qsizetype count);

    QLabel& count() const { return *m_count; }

    FeaturedInSection& stories() const { return *m_stories; }

    SectionFailureNote& failureNote() const { return *m_failure; }

private:
    void follow();

    AppDetailState& m_state;
    QLabel* m_count;
    FeaturedInSection* m_stories;
    SectionFailureNote* m_failure;
};

} // namespace korvane
