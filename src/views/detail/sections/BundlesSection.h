#pragma once

#include <QWidget>

namespace korvane {

class AppDetailState;
class BundleSection;
class SectionFailureNote;
struct PageContext;

/// The detail page's "Also Included In": the bundles that contain the app, with the members the
/// page could look up and the user's My Apps marked; the reason when the bundles or their members
/// could not be loaded.
class BundlesSection : public QWidget
{
    Q_OBJECT

public:
    BundlesSection(AppDetailState& state, const PageContext& context, QWidget* parent = nullptr);

    BundleSection& bundles() const { return *m_bundles; }

    SectionFailureNote& failureNote() const { return *m_failure; }

private:
    void showState();

    AppDetailState& m_state;
    BundleSection* m_bundles;
    SectionFailureNote* m_failure;
};

} // namespace korvane
