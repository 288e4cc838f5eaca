/*
 * Draws the side-by-side table for the screen and for paper from one Content, with the medium
 * deciding fonts, colours and which controls exist. The constructor builds the header cells, a
 * divider and then the fact rows, which end in the in-app purchases. On screen, setContent
 * refreshes the header widgets in place and throws away and rebuilds what lies below the divider.
 * The header controls remember a column index and look the entry up in m_content when clicked, so
 * both halves depend on the columns keeping their order.
 */
#include "views/compare/CompareTable.h"

#include "app/ImageLoader.h"
#include "app/ShownText.h"
#include "components/AppArtwork.h"
#include "components/ClearFieldButton.h"
#include "components/RecordListLayout.h"
#include "components/TabularDigits.h"
#include "components/Theme.h"
#include "components/ToolTipText.h"
#include "models/StorePrice.h"
#include "views/compare/CompareColumnTitle.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace korvane {

namespace {

/// A band behind one row of the table, spanning every column.
class Band : public QWidget
{
public:
    Band(QColor color, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
    {
        // The band lies in the same grid cells as the labels, so mouse events must pass through it
        // and not end there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

/// The app's icon at a fixed side, taken from the images already loaded: paper cannot wait for more.
class PrintedArtwork : public QWidget
{
public:
    PrintedArtwork(std::optional<QImage> image, int side, QWidget* parent)
        : QWidget(parent)
        , m_image(std::move(image))
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Without a cached image a null pointer is passed, and the painting is left to AppArtwork
        // with the palette alone.
        AppArtwork::paint(painter, QRectF(rect()), m_image ? &*m_image : nullptr, palette());
    }

private:
    std::optional<QImage> m_image;
};

QLabel* textLabel(const QString& text, QWidget* parent, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop)
{
    // Cells hold store text of one line each (a name, a seller, a genre, a price): shown on its own line
    // without the characters that would act in it.
    auto* label = new QLabel(ShownText::line(text), parent);
    // Without this QLabel guesses the format, and a store name that looks like markup would be
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    return label;
}

// Sets the palette on the label itself, so the colour stays until another palette replaces it;
// showHeader relies on this to undo the green of a free app.
void tint(QLabel& label, QColor color)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

// The row the facts start in, below the names, the remove buttons and the divider.
constexpr int kFirstFactRow = 3;

} // namespace

// Grid rows are fixed: 0 holds the names, 1 the remove buttons, 2 the divider, and the facts start
// at 3. On paper row 1 stays empty and, with no vertical spacing, takes no height. Column 0 holds
// the labels and entry n stands in column n + 1.
CompareTable::CompareTable(Medium medium, Content content, ImageLoader& loader, QWidget* parent)
    : QWidget(parent)
    , m_medium(medium)
    , m_content(std::move(content))
    , m_loader(loader)
    , m_grid(new QGridLayout(this))
{
    QGridLayout* grid = m_grid;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setColumnMinimumWidth(0, static_cast<int>(kLabelWidth));
    for (std::size_t column = 1; column <= m_content.entries.size(); ++column) {
        grid->setColumnMinimumWidth(static_cast<int>(column), static_cast<int>(kColumnWidth));
    }
    addHeader(*grid);
    grid->addWidget(RecordListLayout::divider(this), 2, 0, 1, -1);
    addRows(*grid, kFirstFactRow);
    setFixedWidth(static_cast<int>(kLabelWidth + kColumnWidth * static_cast<double>(m_content.entries.size())));
}

// True when the same ids stand in the same order. The four-iterator form of equal also compares
// the lengths, so an added or removed app gives false. This is the condition under which
// setContent fits, since that neither adds nor removes header cells.
bool CompareTable::showsColumns(const std::vector<CompareEntry>& entries) const
{
    return std::equal(entries.begin(), entries.end(), m_content.entries.begin(), m_content.entries.end(),
                      [](const CompareEntry& one, const CompareEntry& other) { return one.id() == other.id(); });
}

// Expects the entries to match the existing columns, as showsColumns checks. The header widgets
// survive, so focus on a title or remove button is not lost by a refresh. The new content must be
// stored first, because addRows reads m_content.
void CompareTable::setContent(Content content)
{
    m_content = std::move(content);
    for (std::size_t column = 0; column < m_headers.size() && column < m_content.entries.size(); ++column) {
        showHeader(m_headers[column], m_content.entries[column]);
    }
    // Runs from the last item to the first, since takeAt moves the later items down by one: going
    // forwards would skip the neighbour of each item taken.
    for (int item = m_grid->count() - 1; item >= 0; --item) {
        int row = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
        m_grid->getItemPosition(item, &row, &column, &rows, &columns);
        if (row >= kFirstFactRow) {
            // takeAt hands over the layout item but not its widget, so both are freed here.
            // Deleting the widget takes its children along, such as the labels within a purchase
            // column.
            std::unique_ptr<QLayoutItem> taken(m_grid->takeAt(item));
            delete taken->widget();
        }
    }
    addRows(*m_grid, kFirstFactRow);
}

// The point size counts on paper only. On screen sized(9) and sized(12) give the same body font,
// and only the weight makes a difference.
QFont CompareTable::sized(double paperPoints, QFont::Weight weight) const
{
    if (onPaper()) {
        return Theme::fixedFont(paperPoints, weight);
    }
    QFont font = Theme::font(Theme::TextStyle::body, weight);
    return font;
}

void CompareTable::addHeader(QGridLayout& grid)
{
    grid.addWidget(new QWidget(this), 0, 0);
    const int columns = static_cast<int>(m_content.entries.size());
    for (int column = 0; column < columns; ++column) {
        grid.addWidget(headerCell(static_cast<std::size_t>(column)), 0, column + 1, Qt::AlignTop | Qt::AlignHCenter);
    }
    if (onPaper()) {
        return;
    }
    // The remove buttons stand in a row of their own below the names, added after them, so that Tab
    // (which follows the layout's order) reads the names first, then the buttons, as the eye does.
    for (int column = 0; column < columns; ++column) {
        grid.addWidget(removeButton(static_cast<std::size_t>(column)), 1, column + 1, Qt::AlignTop | Qt::AlignHCenter);
    }
}

// A column's controls act on the entry it shows when pressed, as its records are refreshed.
QWidget* CompareTable::removeButton(std::size_t column)
{
    auto* remove = new ClearFieldButton(this);
    remove->setObjectName(QStringLiteral("removeCompareEntry"));
    remove->setAccessibleName(
        tr("Remove %1 from Compare").arg(ShownText::lineFrom(m_content.entries[column].app.trackName)));
    remove->setToolTip(remove->accessibleName());
    connect(remove, &QToolButton::clicked, this, [this, column] {
        // The index was captured when the button was made, while the content may have been
        // replaced since, so it is checked before use.
        if (column < m_content.entries.size()) {
            emit removeRequested(m_content.entries[column]);
        }
    });
    return remove;
}

// Called only for the headers kept in m_headers, which are filled on screen alone; the title,
// artwork and price pointers are therefore set.
void CompareTable::showHeader(const Header& header, const CompareEntry& entry)
{
    const QString name = ShownText::lineFrom(entry.app.trackName);
    header.title->setText(name);
    // Read as written: a name's "&" is no mnemonic.
    header.title->setAccessibleName(name);
    header.title->setToolTip(CompareColumnTitle::tr("Open %1").arg(name));
    header.artwork->setUrl(AppArtwork::artworkUrl(entry.app));
    header.price->setText(ShownText::line(QString::fromStdString(entry.app.priceText())));
    // Both branches are needed because the label is reused: an app that was free and now has a
    // price would otherwise stay green.
    if (StorePrice::isFree(entry.app.price, entry.app.formattedPrice)) {
        tint(*header.price, Theme::green(palette()));
    } else {
        // The colour of the window round it, in light and dark alike.
        header.price->setPalette(QPalette());
    }
    // A new name may wrap to more or fewer lines, so the minimum height set in headerCell is
    // worked out again for the fixed width.
    header.cell->setMinimumHeight(header.cell->heightForWidth(header.cell->width()));
}

QWidget* CompareTable::headerCell(std::size_t column)
{
    const CompareEntry& entry = m_content.entries[column];
    const ITunesApp& app = entry.app;
    auto* cell = new QWidget(this);
    cell->setFixedWidth(static_cast<int>(kColumnWidth));
    auto* stack = new QVBoxLayout(cell);
    stack->setContentsMargins(4, 0, 4, 10);
    stack->setSpacing(5);
    const auto url = AppArtwork::artworkUrl(app);
    if (onPaper()) {
        const int side = 48;
        std::optional<QImage> image;
        // Looks first for the image at 56, the size the screen header uses, then at 48, the
        // printed side. The first one found in the cache is kept, and nothing is requested.
        for (const double size : {56.0, 48.0}) {
            if (const auto sized = AppArtwork::sizedUrl(url, size, devicePixelRatioF()); sized && !image) {
                image = m_loader.cachedImage(*sized);
            }
        }
        stack->addWidget(new PrintedArtwork(image, side, cell), 0, Qt::AlignHCenter);
    }
    // The pointers stay null on paper. On screen they are filled below and the header is appended
    // to m_headers; addHeader calls this in column order, so an index there equals the column's
    // index in the entries.
    Header header{cell, nullptr, nullptr, nullptr};
    if (!onPaper()) {
        header.artwork = new AppArtwork(url, 56, m_loader, cell);
        stack->addWidget(header.artwork, 0, Qt::AlignHCenter);
    }
    if (onPaper()) {
        QLabel* name = textLabel(QString::fromStdString(app.trackName), cell, Qt::AlignHCenter | Qt::AlignTop);
        name->setFont(sized(12, QFont::DemiBold));
        stack->addWidget(name);
    } else {
        // The column's way to its app's page, from the keyboard as from the mouse.
        header.title = new CompareColumnTitle(ShownText::lineFrom(app.trackName), sized(12, QFont::DemiBold), cell);
        header.title->setObjectName(QStringLiteral("openCompareEntry"));
        connect(header.title, &QAbstractButton::clicked, this, [this, column] {
            if (column < m_content.entries.size()) {
                emit openRequested(m_content.entries[column]);
            }
        });
        stack->addWidget(header.title);
    }
    // The seller's name is preferred and the artist's stands in when there is none. With neither,
    // the line is left out and takes no space.
    if (onPaper() && (app.sellerName || app.artistName)) {
        QLabel* developer =
            textLabel(QString::fromStdString(app.sellerName.value_or(app.artistName.value_or(std::string()))), cell,
                      Qt::AlignHCenter | Qt::AlignTop);
        developer->setFont(sized(9));
        tint(*developer, Theme::secondary(palette()));
        stack->addWidget(developer);
    }
    QLabel* price = textLabel(QString::fromStdString(app.priceText()), cell, Qt::AlignHCenter | Qt::AlignTop);
    price->setFont(sized(11, QFont::Medium));
    const bool free = StorePrice::isFree(app.price, app.formattedPrice);
    if (!onPaper() && free) {
        tint(*price, Theme::green(palette()));
    }
    stack->addWidget(price);
    if (!onPaper()) {
        header.price = price;
        m_headers.push_back(header);
    }
    // The grid sizes its rows by size hints, which guess a wrapped name at another width: the cell
    // asks for the height its parts need at its own width, so a long name never runs over the price.
    cell->setMinimumHeight(cell->heightForWidth(cell->width()));
    return cell;
}

// Writes the facts from firstRow down and passes the next free row to addPurchases. With eight
// facts starting at row 3, the loop leaves row at 11, so the purchases' divider goes into row 11
// and their columns into row 12.
void CompareTable::addRows(QGridLayout& grid, int firstRow)
{
    const QString placeholder = onPaper() ? QStringLiteral("—") : QStringLiteral("…");
    const auto table =
        CompareExporter::rows(m_content.entries, m_content.purchases, placeholder, m_content.purchaseFailures);
    // On paper the band is black at an alpha of 9 out of 255, about 3.5 percent, so it prints as a
    // faint grey.
    const QColor bandColor = onPaper() ? QColor(0, 0, 0, 9) : Theme::secondaryBackground(palette());
    int row = firstRow;
    for (std::size_t position = 0; position < table.size(); ++position, ++row) {
        // Counting from the first fact and not from the grid row gives that fact a band, then
        // every second one. The band must be created before the labels of its row: later siblings
        // are drawn on top, so the other order would lay the band over the text.
        if (position % 2 == 0) {
            grid.addWidget(new Band(bandColor, this), row, 0, 1, -1);
        }
        QLabel* label = textLabel(table[position].label, this);
        label->setObjectName(QStringLiteral("compareRowLabel"));
        label->setContentsMargins(0, 6, 4, 6);
        label->setFont(sized(10));
        tint(*label, Theme::secondary(palette()));
        grid.addWidget(label, row, 0);
        int column = 1;
        for (const QString& value : table[position].values) {
            QLabel* cell = textLabel(value, this, Qt::AlignHCenter | Qt::AlignTop);
            cell->setContentsMargins(6, 6, 6, 6);
            cell->setFont(sized(11));
            if (!onPaper()) {
                cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
            }
            grid.addWidget(cell, row, column++);
        }
    }
    addPurchases(grid, row);
}

void CompareTable::addPurchases(QGridLayout& grid, int row)
{
    // The section appears when some entry has a purchase or a recorded failure, or while loading
    // on screen. If two apps both have empty lists it is left out entirely; if just one lists
    // something, the other reads "None".
    const bool anyListed = std::any_of(m_content.entries.begin(), m_content.entries.end(), [this](const auto& entry) {
        const auto found = m_content.purchases.find(entry.id());
        return (found != m_content.purchases.end() && !found->second.empty()) ||
               m_content.purchaseFailures.contains(entry.id());
    });
    const bool loading = !onPaper() && m_content.isLoadingPurchases;
    if (!anyListed && !loading) {
        return;
    }
    auto* dividerRow = new QWidget(this);
    auto* dividerLine = new QVBoxLayout(dividerRow);
    dividerLine->setContentsMargins(0, 8, 0, 0);
    dividerLine->addWidget(RecordListLayout::divider(dividerRow));
    grid.addWidget(dividerRow, row, 0, 1, -1);
    auto* labelColumn = new QWidget(this);
    auto* labels = new QVBoxLayout(labelColumn);
    labels->setContentsMargins(0, 10, 4, 10);
    QLabel* title = textLabel(tr("In-App Purchases"), labelColumn);
    title->setFont(sized(10));
    tint(*title, Theme::secondary(palette()));
    labels->addWidget(title);
    if (loading) {
        auto* spinner = new QProgressBar(labelColumn);
        spinner->setObjectName(QStringLiteral("purchasesProgress"));
        spinner->setAccessibleName(tr("Loading in-app purchases"));
        // An equal minimum and maximum make the bar a busy indicator, as there is no progress to
        // measure.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(60, 6);
        labels->addWidget(spinner);
    }
    // Keeps the title at the top when the purchase columns beside it are taller.
    labels->addStretch(1);
    grid.addWidget(labelColumn, row + 1, 0);
    int column = 1;
    for (const CompareEntry& entry : m_content.entries) {
        grid.addWidget(purchaseColumn(entry), row + 1, column++, Qt::AlignTop);
    }
}

// Leading in their column, each purchase a block that reads from its left edge.
QWidget* CompareTable::purchaseColumn(const CompareEntry& entry)
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("comparePurchases"));
    column->setFixedWidth(static_cast<int>(kColumnWidth));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(6, 10, 6, 10);
    stack->setSpacing(7);
    const auto found = m_content.purchases.find(entry.id());
    const auto failure = m_content.purchaseFailures.find(entry.id());
    // A list that was loaded wins over a failure: the failure text shows only when the entry has
    // no list at all, and the reason itself is in the tooltip.
    if (found == m_content.purchases.end() && failure != m_content.purchaseFailures.end()) {
        QLabel* failed = textLabel(CompareExporter::failedText(), column);
        failed->setObjectName(QStringLiteral("comparePurchasesFailed"));
        failed->setFont(sized(11));
        failed->setToolTip(toolTipText(failure->second));
        tint(*failed, Theme::secondary(palette()));
        stack->addWidget(failed);
        return column;
    }
    // No list and an empty list are treated alike. Both read "…" while loading on screen and
    // "None" otherwise, so paper never shows a waiting mark.
    if (found == m_content.purchases.end() || found->second.empty()) {
        const bool waiting = !onPaper() && m_content.isLoadingPurchases;
        QLabel* none = textLabel(waiting ? QStringLiteral("…") : tr("None"), column);
        none->setFont(sized(11));
        tint(*none, Theme::tertiary(palette()));
        stack->addWidget(none);
        return column;
    }
    // The labels belong to the column widget and the nested layouts are adopted by addLayout, so
    // deleting the column in setContent frees the whole block.
    for (const InAppPurchase& purchase : found->second) {
        auto* block = new QVBoxLayout;
        block->setSpacing(1);
        QLabel* name = textLabel(QString::fromStdString(purchase.name), column);
        name->setFont(sized(10, QFont::Medium));
        block->addWidget(name);
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        if (purchase.priceFormatted) {
            QLabel* price = textLabel(QString::fromStdString(*purchase.priceFormatted), column);
            price->setFont(tabularDigits(sized(9)));
            line->addWidget(price);
        }
        if (purchase.recurringPeriod) {
            const auto period = InAppPurchase::parsePeriod(*purchase.recurringPeriod);
            // A period that cannot be parsed is shown as the store wrote it, so the purchase still
            // reads as recurring.
            QLabel* every = textLabel(
                QString::fromStdString(period ? InAppPurchase::periodDescription(*period) : *purchase.recurringPeriod),
                column);
            every->setFont(sized(9));
            tint(*every, Theme::purple(palette()));
            line->addWidget(every);
        }
        line->addStretch(1);
        block->addLayout(line);
        // The yearly line is added only when the purchase yields such a text; otherwise the block
        // ends with the price line.
        if (const auto yearly = purchase.yearlyPriceText()) {
            QLabel* perYear = textLabel(QStringLiteral("≈ ") + QString::fromStdString(*yearly), column);
            perYear->setFont(tabularDigits(sized(9)));
            tint(*perYear, Theme::tertiary(palette()));
            block->addWidget(perYear);
        }
        stack->addLayout(block);
    }
    return column;
}

} // namespace korvane
