#pragma once

#include <QWidget>

class QLabel;
class QListView;
class QMenu;
class QPushButton;

namespace korvane {

class AppDefaults;
class DetailSectionListModel;

/// The App Details tab: which sections an app's detail page shows, and in which order. The whole
/// layout is stored in "detailSectionLayout" after every change; a change of the key made
/// elsewhere shows at once. Main thread.
class DetailLayoutSettingsView : public QWidget
{
    Q_OBJECT

public:
    explicit DetailLayoutSettingsView(AppDefaults& defaults, QWidget* parent = nullptr);

    DetailSectionListModel& model() { return *m_model; }

    QListView& list() { return *m_list; }

    /// "All 14 sections shown" or "13 of 14 sections shown".
    QString countText() const;

    /// The context menu of a row (Hide/Show, then the moves), built for `row`.
    QMenu* contextMenu(int row, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void storeChanged();
    void store();
    void refreshFooter();

    AppDefaults& m_defaults;
    DetailSectionListModel* m_model;
    QListView* m_list;
    QLabel* m_count;
    QPushButton* m_showAll;
    QPushButton* m_reset;
};

} // namespace korvane
