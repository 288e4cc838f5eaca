/*
 * Builds a dialog around one history: a title block with Copy and Done buttons above a table of
 * the rows. The member rows stay in the order they were handed in, oldest first, and both outputs
 * reverse their own copy: the constructor for the table's model, the text builder for the
 * clipboard. Copying therefore works from the stored rows rather than from the table, and the two
 * agree because they share the same reversal.
 */
#include "components/HistoryDetailSheet.h"

#include "components/DateTimeText.h"
#include "components/DefaultButton.h"
#include "components/Divider.h"
#include "components/HistoryRowsModel.h"
#include "components/ViewTints.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

HistoryDetailSheet::HistoryDetailSheet(QString title, std::optional<QString> subtitle, std::vector<HistoryRow> rows,
                                       QString valueHeading, QWidget* parent)
    : QDialog(parent)
    , m_rows(std::move(rows))
    , m_valueHeading(std::move(valueHeading))
{
    setWindowTitle(title);
    setMinimumSize(460, 320);
    resize(520, 420);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(16, 16, 16, 16);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    auto* heading = new QLabel(title, this);
    // A label guesses the format by default, so a title that looks like markup would be rendered
    // as rich text; plain text shows it literally.
    heading->setTextFormat(Qt::PlainText);
    QFont headline = heading->font();
    headline.setBold(true);
    heading->setFont(headline);
    titles->addWidget(heading);
    if (subtitle) {
        auto* caption = new QLabel(*subtitle, this);
        caption->setObjectName(QStringLiteral("subtitle"));
        caption->setTextFormat(Qt::PlainText);
        QFont small = caption->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        caption->setFont(small);
        QPalette colors = caption->palette();
        colors.setColor(QPalette::WindowText, ViewTints::secondaryText(colors));
        caption->setPalette(colors);
        titles->addWidget(caption);
    }
    header->addLayout(titles);
    header->addStretch(1);
    // The box sets the buttons apart and in the desktop's order.
    auto* buttons = new QDialogButtonBox(this);
    // The action role emits neither accepted nor rejected, so copying leaves the sheet open; only
    // Done's accept role reaches accept() below.
    QPushButton* copy = buttons->addButton(tr("Copy"), QDialogButtonBox::ActionRole);
    copy->setToolTip(tr("Copy these rows as tab-separated text"));
    connect(copy, &QPushButton::clicked, this, &HistoryDetailSheet::copyRows);
    QPushButton* done = buttons->addButton(tr("Done"), QDialogButtonBox::AcceptRole);
    makeDefaultButton(*done);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    header->addWidget(buttons, 0, Qt::AlignTop);
    column->addLayout(header);

    column->addWidget(makeDivider(this));

    m_table = new QTableView(this);
    // The view does not take ownership of its model, so the table is made the model's parent and
    // they are destroyed together. m_rows is passed by copy and must stay oldest first, as
    // copyRows() reverses it again.
    m_table->setModel(new HistoryRowsModel(newestFirst(m_rows), m_valueHeading, m_table));
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    // Row order carries the order of recording, which sorting by a column would lose.
    m_table->setSortingEnabled(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(m_table, 1);
}

// Takes the rows by value, so the caller's vector keeps its order. Dates are not compared: rows
// recorded as A, B, C come back as C, B, A even if B has the latest date.
std::vector<HistoryRow> HistoryDetailSheet::newestFirst(std::vector<HistoryRow> rows)
{
    std::reverse(rows.begin(), rows.end());
    return rows;
}

QString HistoryDetailSheet::tsvText(const std::vector<HistoryRow>& rows, const QString& valueHeading)
{
    QStringList lines = {QStringList{tr("Date"), valueHeading, tr("Change")}.join(u'\t')};
    for (const HistoryRow& row : newestFirst(rows)) {
        // An absent change still adds its empty field, so each row keeps two tabs and lines up
        // with the header.
        lines.append(QStringList{abbreviatedDateTimeText(row.date), QString::fromStdString(row.value),
                                 row.change ? QString::fromStdString(*row.change) : QString()}
                         .join(u'\t'));
    }
    // Joining puts no line feed after the last line; without rows the result is the header line
    // alone.
    return lines.join(u'\n');
}

void HistoryDetailSheet::copyRows() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(tsvText(m_rows, m_valueHeading));
}

} // namespace korvane
