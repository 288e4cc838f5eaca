#pragma once

#include "app/KeyedTask.h"
#include "app/PageContext.h"
#include "views/compare/CompareExporter.h"
#include "views/shell/Page.h"

#include <QCoroTask>
#include <QSizeF>
#include <optional>

class QFileDialog;
class QLabel;
class QMessageBox;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace korvane {

class CompareTable;
class ContentUnavailableView;
class ImageLoader;
class StoreFailureNote;

/// The Compare page: the staged apps side by side, refreshed from the store and completed with their
/// in-app purchases, exported as a PDF; removing a column or "Clear All" changes the staged list. A
/// request that failed is said above the table with Try Again, and is asked again whenever the page
/// loads: it never stands as an answer.
class ComparePage : public Page
{
    Q_OBJECT

public:
    static constexpr double kMargin = 36;
    static constexpr double kShrinkFraction = 0.7;

    explicit ComparePage(const PageContext& context, QWidget* parent = nullptr);
    /// Cancels the loading under way without waiting for it: a store write still waiting for the lock
    /// ends on the pages' pool, and its result is dropped.
    ~ComparePage() override;

    QString title() const override { return tr("Compare"); }

    /// "3 apps", or nothing while no app is staged.
    QString subtitle() const;

    const ComparePurchases& purchases() const { return m_purchases; }

    /// While the staged apps are refreshed and their purchases asked for; Export waits for both.
    bool isLoadingPurchases() const { return m_isLoadingPurchases; }

    /// Why the catalog could not be asked for an entry's purchases, by entry id.
    const ComparePurchaseFailures& purchaseFailures() const { return m_purchaseFailures; }

    /// Why the staged records of a storefront could not be refreshed, by storefront code.
    const std::map<std::string, QString>& refreshFailures() const { return m_refreshFailures; }

    /// The line above the table that tells the failed requests.
    StoreFailureNote& failureNote() const { return *m_failureNote; }

    /// Asks again for what failed (the note's Try Again).
    void tryAgain();

    /// Asks for a file in the save dialog and writes the comparison there. When a request of the page
    /// failed it first asks whether to export what was loaded (partialExportPromptShown) and returns null.
    QFileDialog* exportPDF();
    /// Writes the comparison PDF to the path; a failure shows the alert. True when written.
    bool writePDF(const QString& path);
    void removeEntry(const CompareEntry& entry);
    void clearAll();

    /// The paper of the default printer, else the one the locale uses (Letter where it measures in
    /// inches, A4 elsewhere), in points.
    static QSizeF defaultPaperSize();
    /// Portrait for one or two apps, landscape for more, whatever the paper's own orientation.
    static QSizeF pageSize(std::size_t entryCount, QSizeF paper);
    /// The comparison as PDF bytes, with the icons `images` holds and the failed requests told under
    /// its title; nothing when nothing could be drawn.
    static std::optional<QByteArray> pdfDocument(const std::vector<CompareEntry>& entries,
                                                 const ComparePurchases& purchases,
                                                 const ComparePurchaseFailures& failures, QSizeF paper, Date exportedAt,
                                                 ImageLoader& images,
                                                 const std::map<std::string, QString>& refreshFailures = {});

    /// The note's text: the entries that could not be refreshed or whose purchases could not be
    /// loaded, with the failures' words; empty when nothing failed.
    static QString failureText(const std::vector<CompareEntry>& entries,
                               const std::map<std::string, QString>& refreshFailures,
                               const ComparePurchaseFailures& purchaseFailures);

    ContentUnavailableView& unavailableView() const { return *m_unavailable; }

    QPushButton& exportButton() const { return *m_export; }

    QPushButton& clearButton() const { return *m_clear; }

    CompareTable* table() const { return m_table; }

    QLabel& subtitleLabel() const { return *m_subtitle; }

    /// The paper used by exports; the default paper unless set.
    void setPaperSize(QSizeF paper) { m_paper = paper; }

signals:
    /// The table was rebuilt or the loading changed.
    void shownChanged();

    /// The question whether to export a comparison that lacks what failed was opened.
    void partialExportPromptShown(QMessageBox* prompt);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showState();
    void showFailures();
    void startLoading();
    QCoro::Task<> load(KeyedTask::Ticket ticket);
    QCoro::Task<> refreshEntries(KeyedTask::Ticket ticket);
    QCoro::Task<> loadPurchases(KeyedTask::Ticket ticket);
    void showExportError(const QString& path, const QString& reason);
    QFileDialog* askWhereToSave();

    PageContext m_context;
    KeyedTask m_task;
    ComparePurchases m_purchases;
    ComparePurchaseFailures m_purchaseFailures;
    std::map<std::string, QString> m_refreshFailures;
    bool m_isLoadingPurchases = false;
    std::uint64_t m_loadingGeneration = 0;
    std::optional<QSizeF> m_paper;

    QLabel* m_subtitle;
    QPushButton* m_export;
    QPushButton* m_clear;
    StoreFailureNote* m_failureNote;
    QStackedWidget* m_content;
    ContentUnavailableView* m_unavailable;
    QScrollArea* m_scroll;
    CompareTable* m_table = nullptr;
};

} // namespace korvane
