#include "components/FolderDialog.h"

#include "components/FileListProxy.h"
#include "components/SheetPresenter.h"

#include <QGridLayout>
#include <QLabel>
#include <vector>

namespace korvane {

namespace {

struct GridPlace
{
    QLayoutItem* item;
    int row;
    int column;
    int rowSpan;
    int columnSpan;
};

// Moves every item of the grid one row down, so that a row can go above them.
void openTopRow(QGridLayout& grid)
{
    std::vector<GridPlace> places;
    while (grid.count() > 0) {
        GridPlace place{nullptr, 0, 0, 0, 0};
        grid.getItemPosition(0, &place.row, &place.column, &place.rowSpan, &place.columnSpan);
        place.item = grid.takeAt(0);
        places.push_back(place);
    }
    for (const GridPlace& place : places) {
        grid.addItem(place.item, place.row + 1, place.column, place.rowSpan, place.columnSpan);
    }
}

} // namespace

FolderDialog::FolderDialog(QWidget* parent, const Texts& texts, const QString& startFolder)
    : QFileDialog(parent, texts.title, startFolder)
    , m_message(new QLabel(texts.message, this))
{
    setObjectName(QStringLiteral("folderDialog"));
    // The desktop's own dialog would have no room for the sentence.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    FileListProxy::attachTo(*this);
    setLabelText(QFileDialog::Accept, texts.acceptLabel);
    m_message->setObjectName(QStringLiteral("folderDialogMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        openTopRow(*grid);
        grid->addWidget(m_message, 0, 0, 1, grid->columnCount());
    }
}

std::optional<QString> FolderDialog::choose(QWidget* parent, const Texts& texts, const QString& startFolder)
{
    // On the heap: the window it belongs to may go while it waits.
    return SheetPresenter::chooseIn(new FolderDialog(parent, texts, startFolder));
}

} // namespace korvane
