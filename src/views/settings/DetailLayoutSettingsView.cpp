#include "views/settings/DetailLayoutSettingsView.h"

#include "app/AppDefaults.h"
#include "components/CheckToggle.h"
#include "components/KeyboardPlace.h"
#include "components/Symbols.h"
#include "components/Theme.h"
#include "platform/SettingsKeys.h"
#include "views/settings/DetailSectionListModel.h"
#include "views/settings/FormText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kMargin = 5;
constexpr int kLayoutGap = 10;
constexpr int kHandle = 14;
constexpr int kSymbol = 18;

/// Paints a section row: handle, symbol, title with its badge, the summary, and the switch on the
/// right; a click on the switch or Space flips it.
class SectionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        base.icon = {};
        base.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);

        const bool shown = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // On the selection every text and symbol takes the colour that reads on it.
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QPalette& palette = option.palette;
        const QColor onSelection = palette.color(QPalette::HighlightedText);
        const Rects r = rects(option, index);
        painter->save();
        // The handle's lines are thinner than a pixel at this size and come out about half as
        // strong as their colour: they take the full text colour to stand out from the row.
        Symbols::paint(*painter, QStringLiteral("line.3.horizontal"), r.handle,
                       selected ? onSelection : Theme::primary(palette));
        const QColor symbolColour = selected ? onSelection : shown ? Theme::blue(palette) : Theme::secondary(palette);
        Symbols::paint(*painter, index.data(DetailSectionListModel::symbolRole).toString(), r.symbol, symbolColour);

        painter->setFont(option.font);
        painter->setPen(selected
                            ? onSelection
                            : FormText::color(palette, shown ? FormText::Tone::primary : FormText::Tone::secondary));
        const QString title = index.data(Qt::DisplayRole).toString();
        painter->drawText(r.title, Qt::AlignLeft | Qt::AlignVCenter, title);
        if (index.data(DetailSectionListModel::requestSavedRole).toBool()) {
            paintBadge(painter, option, r, selected);
        }
        painter->setFont(captionFont(option.font));
        painter->setPen(selected ? onSelection : FormText::color(palette, FormText::Tone::tertiary));
        painter->drawText(r.summary, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          index.data(DetailSectionListModel::summaryRole).toString());
        painter->restore();

        QStyleOptionButton check;
        check.rect = r.toggle;
        check.state = (option.state & QStyle::State_Enabled) | (shown ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, option.widget);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const int width = view != nullptr ? view->viewport()->width() : 480;
        QStyleOptionViewItem sized = option;
        sized.rect = QRect(0, 0, width, 0);
        const Rects r = rects(sized, index);
        return {width, r.summary.bottom() + kMargin + 1};
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        return CheckToggle::handle(event, model, index, rects(option, index).toggle.adjusted(-4, -4, 4, 4));
    }

private:
    struct Rects
    {
        QRect handle;
        QRect symbol;
        QRect title;
        QRect badge;
        QRect summary;
        QRect toggle;
    };

    // The size every check box of the window has, so that this list's switches match the other tabs'.
    static QSize indicatorSize(const QStyleOptionViewItem& option)
    {
        const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
        return {style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget),
                style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, option.widget)};
    }

    static QFont captionFont(const QFont& font)
    {
        QFont caption = font;
        caption.setPointSizeF(font.pointSizeF() * 0.9);
        return caption;
    }

    static QFont badgeFont(const QFont& font)
    {
        QFont small = font;
        small.setPointSizeF(font.pointSizeF() * 0.8);
        return small;
    }

    static Rects rects(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        const QRect area = option.rect.adjusted(8, kMargin, -8, -kMargin);
        const QFontMetrics titleMetrics(option.font);
        const int lineHeight = titleMetrics.height();
        Rects r;
        r.handle = QRect(area.left(), area.top() + 3, kHandle, kHandle);
        r.symbol = QRect(r.handle.right() + kLayoutGap, area.top() + 1, kSymbol, kSymbol);
        r.toggle = QRect(QPoint(0, 0), indicatorSize(option));
        r.toggle.moveTopRight(QPoint(area.right(), area.top() + (lineHeight - r.toggle.height()) / 2));
        const int textLeft = r.symbol.right() + kLayoutGap;
        const int textRight = r.toggle.left() - 8;
        const QString title = index.data(Qt::DisplayRole).toString();
        r.title = QRect(textLeft, area.top(), titleMetrics.horizontalAdvance(title) + 2, lineHeight);
        const QFontMetrics badgeMetrics(badgeFont(option.font));
        r.badge = QRect(r.title.right() + 6, r.title.top() + (lineHeight - badgeMetrics.height() - 2) / 2,
                        badgeMetrics.horizontalAdvance(tr("request saved")) + 10, badgeMetrics.height() + 2);
        const QFontMetrics captionMetrics(captionFont(option.font));
        const QString text = index.data(DetailSectionListModel::summaryRole).toString();
        const QRect bounds =
            captionMetrics.boundingRect(QRect(0, 0, std::max(textRight - textLeft, 40), 10000), Qt::TextWordWrap, text);
        r.summary = QRect(textLeft, r.title.bottom() + 3, std::max(textRight - textLeft, 40), bounds.height());
        return r;
    }

    static QString tr(const char* text) { return QCoreApplication::translate("DetailLayoutSettingsView", text); }

    // A wash of green with green text; on the selection an outline in the selection's text colour,
    // since a wash would take the contrast the text has there.
    static void paintBadge(QPainter* painter, const QStyleOptionViewItem& option, const Rects& r, bool selected)
    {
        const QColor ink = selected ? option.palette.color(QPalette::HighlightedText)
                                    : FormText::color(option.palette, FormText::Tone::success);
        painter->setRenderHint(QPainter::Antialiasing);
        const double radius = r.badge.height() / 2.0;
        if (selected) {
            painter->setPen(QPen(ink, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(r.badge).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        } else {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::withOpacity(ink, 0.15));
            painter->drawRoundedRect(r.badge, radius, radius);
        }
        painter->setPen(ink);
        painter->setFont(badgeFont(option.font));
        painter->drawText(r.badge, Qt::AlignCenter, tr("request saved"));
    }
};

} // namespace

DetailLayoutSettingsView::DetailLayoutSettingsView(AppDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_model(new DetailSectionListModel(this))
    , m_list(new QListView(this))
    , m_count(FormText::label({}, FormText::Role::caption, FormText::Tone::secondary, this, false))
    , m_showAll(new QPushButton(tr("Show All"), this))
    , m_reset(new QPushButton(tr("Reset"), this))
{
    setObjectName(QStringLiteral("detailLayoutSettings"));
    setMinimumHeight(420);
    m_list->setObjectName(QStringLiteral("sectionList"));
    m_list->setAccessibleName(tr("Sections of the app detail page"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SectionDelegate(m_list));
    m_list->setAlternatingRowColors(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setDragEnabled(true);
    m_list->setDropIndicatorShown(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    CheckToggle::followAccessibleToggle(*m_list);
    m_reset->setToolTip(tr("Restore the default order and show every section"));
    m_showAll->setObjectName(QStringLiteral("showAllButton"));
    m_reset->setObjectName(QStringLiteral("resetButton"));
    m_count->setObjectName(QStringLiteral("sectionCount"));
    KeyboardPlace::passOnWhenSpent(*m_showAll);
    KeyboardPlace::passOnWhenSpent(*m_reset);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(20, 18, 20, 12);
    header->setSpacing(3);
    header->addWidget(FormText::label(tr("Choose what appears on an app's detail page, and drag to reorder."),
                                      FormText::Role::callout, FormText::Tone::primary, this));
    header->addWidget(FormText::label(tr("The header — icon, name, rating and price — is always shown."),
                                      FormText::Role::caption, FormText::Tone::secondary, this));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 12, 20, 12);
    // Apart as a dialog's buttons: the pane's column has no spacing for the footer to inherit.
    footer->setSpacing(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    footer->addWidget(m_count);
    footer->addStretch();
    footer->addWidget(m_showAll);
    footer->addWidget(m_reset);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(m_list, 1);
    layout->addLayout(footer);

    connect(m_model, &DetailSectionListModel::layoutEdited, this, &DetailLayoutSettingsView::store);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DetailLayoutSettingsView::refreshFooter);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DetailLayoutSettingsView::refreshFooter);
    connect(m_showAll, &QPushButton::clicked, m_model, &DetailSectionListModel::showAll);
    connect(m_reset, &QPushButton::clicked, m_model, &DetailSectionListModel::reset);
    connect(&m_defaults, &AppDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(SettingsKeys::detailSectionLayout.key)) {
            storeChanged();
        }
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_list->indexAt(at);
        if (index.isValid()) {
            QMenu* menu = contextMenu(index.row(), this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_list->viewport()->mapToGlobal(at));
        }
    });
    load();
}

void DetailLayoutSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void DetailLayoutSettingsView::load()
{
    const auto& setting = SettingsKeys::detailSectionLayout;
    m_model->setLayout(DetailLayout::decode(m_defaults.defaults().string(setting.key).value_or(setting.fallback)));
    refreshFooter();
}

void DetailLayoutSettingsView::storeChanged()
{
    // Our own writes decode to the layout already shown, so they do not come back as a change.
    load();
}

void DetailLayoutSettingsView::store()
{
    if (m_defaults.set(SettingsKeys::detailSectionLayout.key, m_model->layout().encoded())) {
        refreshFooter();
    } else {
        // The list shows the stored layout again, not the change that was not kept.
        load();
    }
}

QString DetailLayoutSettingsView::countText() const
{
    const auto& layout = m_model->layout();
    const auto shown = layout.visibleSections().size();
    const auto all = layout.order().size();
    if (shown == all) {
        return tr("All %1 sections shown").arg(all);
    }
    return tr("%1 of %2 sections shown").arg(shown).arg(all);
}

void DetailLayoutSettingsView::refreshFooter()
{
    const auto& layout = m_model->layout();
    m_count->setText(countText());
    m_showAll->setEnabled(!layout.hidden().empty());
    m_reset->setEnabled(layout != DetailLayout::defaultLayout());
}

QMenu* DetailLayoutSettingsView::contextMenu(int row, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const DetailSection section = m_model->sectionAt(row);
    const int last = m_model->rowCount() - 1;
    const bool hidden = m_model->layout().hidden().count(section) > 0;
    menu->addAction(hidden ? tr("Show") : tr("Hide"), m_model, [this, section] { m_model->toggleHidden(section); });
    menu->addSeparator();
    const auto addMove = [&](const QString& title, int target, bool enabled) {
        QAction* action = menu->addAction(title, m_model, [this, section, target] { m_model->move(section, target); });
        action->setEnabled(enabled);
    };
    addMove(tr("Move to Top"), 0, row != 0);
    addMove(tr("Move Up"), row - 1, row != 0);
    addMove(tr("Move Down"), row + 1, row != last);
    addMove(tr("Move to Bottom"), last, row != last);
    return menu;
}

} // namespace korvane
