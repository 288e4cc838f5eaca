/*
 * Shows one screenshot at a time with controls laid over it, and keeps those controls in step with
 * a small state: page index, zoom, running save and status message. Buttons, shortcuts and canvas
 * gestures change that state through setIndex(), setZoom(), setSaving() and setStatus(), which
 * lead to refresh(), where it is carried to the widgets. m_zoom is the zoom the image is at or
 * moving to, m_committed the base handed to a gesture. Saves are coroutines that may finish after
 * the window is gone, so they test a QPointer before touching it again.
 */
#include "views/screenshots/ScreenshotViewer.h"

#include "app/DesktopTexts.h"
#include "app/ImageLoader.h"
#include "app/ShownText.h"
#include "components/AccessibleParts.h"
#include "components/Symbols.h"
#include "components/Theme.h"
#include "services/ArtworkAddress.h"
#include "views/screenshots/CapsuleFrame.h"
#include "views/screenshots/OverlayButton.h"
#include "views/screenshots/ScreenshotCanvas.h"
#include "views/screenshots/ScreenshotFiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVariantAnimation>

namespace korvane {

namespace {

/// Zoom in stops just short of the largest scale, so that rounding never leaves it enabled there.
constexpr double kZoomInLimit = 7.999;

// Works on its own copy of the palette, so the caller's stays as it was. Text roles turn white
// together with the black backgrounds; changing one group alone could leave text unreadable.
QPalette viewerPalette(QPalette palette)
{
    for (auto role : {QPalette::Window, QPalette::Base}) {
        palette.setColor(role, Qt::black);
    }
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, Qt::white);
    }
    return palette;
}

QPixmap statusSymbol(const QString& name, const QColor& color, qreal pixelRatio)
{
    constexpr int kSide = 13;
    // The pixmap is sized in device pixels but drawn in logical ones: at a ratio of 2 it is 26 by
    // 26 pixels, still addressed as 13 by 13. The ratio has to be set before the painter opens,
    // and the fill is needed because a new pixmap starts with undefined content.
    QPixmap pixmap(QSize(kSide, kSide) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    Symbols::paint(painter, name, QRectF(0, 0, kSide, kSide), color);
    return pixmap;
}

// The object name, tool tip and click handler are left to the caller.
OverlayButton* toolbarButton(const QString& symbol, const QString& name, QWidget* parent)
{
    auto* button = new OverlayButton(symbol, OverlayButton::Shape::capsule, parent);
    button->setInsets({8, 5, 8, 5});
    button->setContentSize({18, 18});
    button->setAccessibleName(name);
    return button;
}

OverlayButton* zoomButton(const QString& symbol, const QString& name, const QString& hint, QWidget* parent)
{
    auto* button = new OverlayButton(symbol, OverlayButton::Shape::bare, parent);
    button->setInsets({2, 0, 2, 0});
    button->setContentSize({18, 18});
    button->setLook({0, 0, 0.85, 0.3});
    button->setAccessibleName(name);
    button->setToolTip(hint);
    return button;
}

} // namespace

// The initializers rely on the order in which the members are declared: m_index reads m_selection,
// not the parameter, which has been moved from by then, and the canvas takes m_loader, which is
// bound before it.
ScreenshotViewer::ScreenshotViewer(ScreenshotSelection selection, Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_selection(std::move(selection))
    , m_loader(*dependencies.loader)
    , m_panels(dependencies.panels ? *dependencies.panels : ScreenshotPanels::dialogs(this))
    , m_schedule(std::move(dependencies.schedule))
    , m_index(m_selection.index)
    , m_canvas(new ScreenshotCanvas(m_loader, this))
    , m_zoomAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("screenshotViewer"));
    AccessibleParts::install();
    // The window itself holds the keyboard at first, so no control starts out focused; Tab passes it
    // by, as it shows no mark.
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(kMinimumSize);
    setPalette(viewerPalette(palette()));
    setAutoFillBackground(false);
    setWindowTitle(windowTitleFor(m_selection.appName));
    if (!m_schedule) {
        m_schedule = [this](std::chrono::milliseconds delay, std::function<void()> action) {
            // With this as the context object, the timer drops the action if the viewer is
            // destroyed first.
            QTimer::singleShot(delay, this, std::move(action));
        };
    }

    // The animation runs over a share from 0 to 1 instead of zoom values, and each tick mixes
    // m_animatedFrom and m_zoom by it. Going from scale 1 to 3, a share of 0.5 draws scale 2.
    m_zoomAnimation->setStartValue(0.0);
    m_zoomAnimation->setEndValue(1.0);
    m_zoomAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_zoomAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        const ScreenshotZoom drawn{m_animatedFrom.scale + (m_zoom.scale - m_animatedFrom.scale) * t,
                                   m_animatedFrom.offset + (m_zoom.offset - m_animatedFrom.offset) * t};
        // The flag describes the target, not the frame in between: on the way back to fitted it is
        // already false while the drawn scale is still larger.
        m_canvas->setZoom(drawn, m_zoom.isZoomed());
    });
    m_toolbar = makeToolbar();
    // Made after the toolbar, which stands above them: the keyboard takes them in that order.
    m_previous = new OverlayButton(QStringLiteral("chevron.left"), OverlayButton::Shape::circle, this);
    m_next = new OverlayButton(QStringLiteral("chevron.right"), OverlayButton::Shape::circle, this);
    const OverlayButton::Look arrowLook{0.45, 0.2, 0.9, 0.25};
    for (auto [button, name, label] : {std::tuple{m_previous, "previousScreenshot", tr("Previous Screenshot")},
                                       std::tuple{m_next, "nextScreenshot", tr("Next Screenshot")}}) {
        button->setObjectName(QLatin1String(name));
        button->setAccessibleName(label);
        button->setInsets({14, 14, 14, 14});
        button->setContentSize({22, 22});
        button->setLook(arrowLook);
    }
    connect(m_previous, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { step(1); });
    addShortcuts();
    connectGestures();
    // This has to wait until the toolbar and both arrows exist, since refresh() and
    // placeControls() use them without null tests.
    refresh();
    setFocus();
}

QString ScreenshotViewer::windowTitleFor(const std::string& appName)
{
    if (appName.empty()) {
        return tr("Screenshots");
    }
    return tr("%1 Screenshots").arg(ShownText::lineFrom(appName));
}

// Fills the row from left to right; the stretch in the middle pushes the status and the close
// button to the right edge. It also sets the member pointers that refresh() and addShortcuts()
// use, so it must run before either.
QWidget* ScreenshotViewer::makeToolbar()
{
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("screenshotToolbar"));
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* counter = new CapsuleFrame(0.45, {10, 5, 10, 5}, 0, toolbar);
    m_counter = new QLabel(counter);
    m_counter->setObjectName(QStringLiteral("screenshotCounter"));
    m_counter->setTextFormat(Qt::PlainText);
    m_counter->setFont(Theme::font(Theme::TextStyle::callout, QFont::Medium));
    m_counter->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 217);"));
    counter->row().addWidget(m_counter);
    row->addWidget(counter);

    auto* zoomGroup = new CapsuleFrame(0.45, {8, 5, 8, 5}, 2, toolbar);
    m_zoomOut = zoomButton(QStringLiteral("minus.magnifyingglass"), tr("Zoom Out"),
                           DesktopTexts::text(DesktopTexts::kZoomOutHint), zoomGroup);
    m_zoomOut->setObjectName(QStringLiteral("zoomOut"));
    m_actualSize = zoomButton({}, tr("Actual Size"), DesktopTexts::text(DesktopTexts::kActualSizeHint), zoomGroup);
    m_actualSize->setObjectName(QStringLiteral("actualSize"));
    // Wider than the symbol buttons, because refresh() writes the zoom percentage here in place of
    // a symbol.
    m_actualSize->setContentSize({46, 18});
    m_actualSize->setFont(Theme::font(Theme::TextStyle::caption, QFont::Medium));
    // The level is read while it cannot be clicked too: dimmer than the symbols, still readable.
    m_actualSize->setLook({0, 0, 0.85, 0.55});
    m_zoomIn = zoomButton(QStringLiteral("plus.magnifyingglass"), tr("Zoom In"),
                          DesktopTexts::text(DesktopTexts::kZoomInHint), zoomGroup);
    m_zoomIn->setObjectName(QStringLiteral("zoomIn"));
    for (OverlayButton* button : {m_zoomOut, m_actualSize, m_zoomIn}) {
        zoomGroup->row().addWidget(button);
    }
    connect(m_zoomOut, &QAbstractButton::clicked, this, [this] { zoomBy(ScreenshotZoom::kZoomOutFactor); });
    connect(m_actualSize, &QAbstractButton::clicked, this, &ScreenshotViewer::resetZoom);
    connect(m_zoomIn, &QAbstractButton::clicked, this, [this] { zoomBy(ScreenshotZoom::kZoomInFactor); });
    row->addWidget(zoomGroup);

    m_saveOne = toolbarButton(QStringLiteral("square.and.arrow.down"), tr("Save This Screenshot"), toolbar);
    m_saveOne->setObjectName(QStringLiteral("saveScreenshot"));
    m_saveOne->setToolTip(DesktopTexts::text(DesktopTexts::kSaveScreenshotHint));
    connect(m_saveOne, &QAbstractButton::clicked, this, &ScreenshotViewer::saveCurrent);
    row->addWidget(m_saveOne);
    // For fewer than two screenshots the button is not made and m_saveAll stays null, so every use
    // of it has to test for that.
    if (m_selection.urls.size() >= 2) {
        m_saveAll =
            toolbarButton(QStringLiteral("square.and.arrow.down.on.square"), tr("Save All Screenshots"), toolbar);
        m_saveAll->setObjectName(QStringLiteral("saveAllScreenshots"));
        m_saveAll->setToolTip(DesktopTexts::saveAllScreenshotsHint(std::ssize(m_selection.urls)));
        connect(m_saveAll, &QAbstractButton::clicked, this, &ScreenshotViewer::saveAll);
        row->addWidget(m_saveAll);
    }
    row->addStretch(1);

    m_status = new CapsuleFrame(0.5, {10, 5, 10, 5}, 5, toolbar);
    m_status->setObjectName(QStringLiteral("saveStatus"));
    m_statusIcon = new QLabel(m_status);
    m_statusText = new QLabel(m_status);
    m_statusText->setTextFormat(Qt::PlainText);
    m_statusText->setFont(Theme::font(Theme::TextStyle::caption, QFont::Medium));
    m_status->row().addWidget(m_statusIcon);
    m_status->row().addWidget(m_statusText);
    m_status->hide();
    row->addWidget(m_status);

    auto* close = new OverlayButton(QStringLiteral("xmark"), OverlayButton::Shape::circle, toolbar);
    close->setObjectName(QStringLiteral("closeScreenshots"));
    close->setAccessibleName(tr("Close"));
    close->setToolTip(tr("Close (Esc)"));
    close->setContentSize({16, 16});
    // The viewer is the content of a window, so it is the top-level window that gets closed, not
    // just this widget.
    connect(close, &QAbstractButton::clicked, this, [this] { window()->close(); });
    row->addWidget(close);
    return toolbar;
}

void ScreenshotViewer::addShortcuts()
{
    // A QShortcut works by default while its parent's window is active, whichever control in it
    // has the focus. The viewer owns the shortcuts and they go with it.
    const auto bind = [this](const QKeySequence& keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    bind(QKeySequence(Qt::Key_Left), [this] { step(-1); });
    bind(QKeySequence(Qt::Key_Right), [this] { step(1); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] {
        // A shortcut knows nothing of the button it mirrors, so the enabled state set by refresh()
        // is tested here; keys and buttons then stop at the same limits.
        if (m_zoomOut->isEnabled()) {
            zoomBy(ScreenshotZoom::kZoomOutFactor);
        }
    });
    bind(QKeySequence(Qt::CTRL | Qt::Key_0), [this] {
        if (m_actualSize->isEnabled()) {
            resetZoom();
        }
    });
    // Ctrl+= spares the Shift key on layouts where plus and equals share a key; the other is the
    // platform's own zoom-in sequence.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(QKeySequence::ZoomIn)}) {
        bind(keys, [this] {
            if (m_zoomIn->isEnabled()) {
                zoomBy(ScreenshotZoom::kZoomInFactor);
            }
        });
    }
    // No enabled test is needed here, as saveCurrent() and saveAll() turn away a second save
    // themselves.
    bind(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { saveCurrent(); });
    if (m_saveAll != nullptr) {
        bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { saveAll(); });
    }
    bind(QKeySequence(Qt::Key_Escape), [this] { window()->close(); });
}

// Gestures move the drawn zoom as they go and leave the committed one where they end.
void ScreenshotViewer::connectGestures()
{
    // Nothing is committed during the pinch, so m_committed keeps the zoom from before it and
    // every update is given that same base. Committing here would shift the base under a gesture
    // that is still running.
    connect(m_canvas, &ScreenshotCanvas::pinchChanged, this, [this](double magnification) {
        setZoom(m_zoom.pinched(m_committed, magnification, m_canvas->frame().size()), false);
    });
    connect(m_canvas, &ScreenshotCanvas::pinchEnded, this, [this] {
        // A pinch that ends fitted eases back to exactly fitted.
        setZoom(m_zoom.pinchEnded(), true, m_zoom.isZoomed() ? std::chrono::milliseconds{} : kZoomResetEase);
    });
    connect(m_canvas, &ScreenshotCanvas::dragChanged, this, [this](QPointF translation) {
        setZoom(m_zoom.dragged(m_committed, translation, m_canvas->frame().size()), false);
    });
    // The last drag update has already put the final position in m_zoom, so ending the drag only
    // commits it as the base for the next gesture.
    connect(m_canvas, &ScreenshotCanvas::dragEnded, this, [this] { setZoom(m_zoom, true); });
    connect(m_canvas, &ScreenshotCanvas::doubleClicked, this,
            [this] { setZoom(m_zoom.doubleClicked(), true, kZoomResetEase); });
}

std::string ScreenshotViewer::fullSizeURL(int index) const
{
    // Throws std::out_of_range for a position outside the list, including a negative one, which
    // turns into a huge unsigned value. Callers within this class test the range first.
    return artworkURL(m_selection.urls.at(static_cast<std::size_t>(index)), kFullSizePixels);
}

void ScreenshotViewer::step(int delta)
{
    // The target is tested, not the current index, so a start just outside the list can be left:
    // from -1 a step of 1 lands on 0. With 3 screenshots, a step of -1 from index 7 would reach 6
    // and is refused.
    const int next = m_index + delta;
    if (next < 0 || next >= std::ssize(m_selection.urls)) {
        return;
    }
    setIndex(next);
}

void ScreenshotViewer::setIndex(int index)
{
    if (index == m_index) {
        return;
    }
    // The index is stored before setZoom(), because the refresh() at its end picks the address,
    // the counter text and the arrows by it.
    m_index = index;
    // A new page starts fitted, without easing out of the last one's zoom.
    setZoom({}, true);
}

void ScreenshotViewer::zoomBy(double factor)
{
    // Builds on the target zoom, not on what is drawn at the moment, so quick repeated presses add
    // up even while an earlier one is still animating.
    setZoom(m_zoom.zoomedBy(factor), true, kZoomCommandEase);
}

void ScreenshotViewer::resetZoom()
{
    setZoom({}, true, kZoomResetEase);
}

void ScreenshotViewer::setZoom(const ScreenshotZoom& zoom, bool commit, std::chrono::milliseconds animated)
{
    m_zoom = zoom;
    if (commit) {
        m_committed = zoom;
    }
    // The old run has to stop before anything is drawn, or its next tick would move the image away
    // from the new zoom.
    m_zoomAnimation->stop();
    // A window that isn't visible has no movement to show, so it goes straight to the new zoom.
    if (animated.count() > 0 && isVisible()) {
        // Starting from what is on screen lets a command that interrupts another carry on from
        // there instead of jumping back.
        m_animatedFrom = m_canvas->drawnZoom();
        m_canvas->setZoom(m_animatedFrom, m_zoom.isZoomed());
        m_zoomAnimation->setDuration(static_cast<int>(animated.count()));
        m_zoomAnimation->start();
    } else {
        m_canvas->setZoom(m_zoom, m_zoom.isZoomed());
    }
    refresh();
}

// Derives all the controls from the state each time, so a setter needs no knowledge of which ones
// it affects. It only reads that state, and calling it again without a change is harmless to it.
void ScreenshotViewer::refresh()
{
    const int count = static_cast<int>(m_selection.urls.size());
    const bool inside = m_index >= 0 && m_index < count;
    // An index outside the list gives the canvas no address, which also keeps fullSizeURL() from
    // throwing.
    m_canvas->setUrl(inside ? std::optional(fullSizeURL(m_index)) : std::nullopt);
    m_counter->setText(tr("%1 of %2").arg(m_index + 1).arg(count));

    const bool zoomed = m_zoom.isZoomed();
    m_previous->setEnabled(m_index > 0);
    m_next->setEnabled(m_index < count - 1);
    // While zoomed the arrows give the whole window to the image; the keys still page.
    m_previous->setVisible(!zoomed);
    m_next->setVisible(!zoomed);
    m_zoomOut->setEnabled(zoomed);
    m_actualSize->setEnabled(zoomed);
    m_actualSize->setText(m_zoom.percentText());
    m_zoomIn->setEnabled(m_zoom.scale < kZoomInLimit);
    // Both buttons turn busy whichever save is running, since only one may run at a time. The null
    // test is for m_saveAll, which a single screenshot does without.
    for (OverlayButton* button : {m_saveOne, m_saveAll}) {
        if (button != nullptr) {
            button->setEnabled(!m_saving);
            button->setBusy(m_saving);
        }
    }
    m_status->setVisible(m_statusMessage.has_value());
    if (m_statusMessage) {
        m_statusText->setText(*m_statusMessage);
        const QColor tint = m_statusIsError ? Theme::orange(palette()) : Theme::green(palette());
        m_statusIcon->setPixmap(statusSymbol(m_statusIsError ? QStringLiteral("exclamationmark.triangle.fill")
                                                             : QStringLiteral("checkmark.circle.fill"),
                                             tint, devicePixelRatioF()));
    }
    // The texts and visibility set above can change the size hints, so the overlaid controls are
    // placed again.
    placeControls();
}

void ScreenshotViewer::setSaving(bool saving)
{
    m_saving = saving;
    refresh();
}

void ScreenshotViewer::setStatus(std::optional<QString> message, bool isError)
{
    m_statusMessage = std::move(message);
    m_statusIsError = isError;
    refresh();
}

void ScreenshotViewer::saveCurrent()
{
    // The coroutine sets m_saving before it first waits, so a second press during the save finds
    // the flag set and does nothing.
    if (!m_saving) {
        runSaveCurrent();
    }
}

void ScreenshotViewer::saveAll()
{
    if (!m_saving) {
        runSaveAll();
    }
}

QCoro::Task<> ScreenshotViewer::runSaveCurrent()
{
    const int count = static_cast<int>(m_selection.urls.size());
    // Returns before m_saving is set, so the buttons don't turn busy when there is no screenshot
    // to save.
    if (m_index < 0 || m_index >= count) {
        co_return;
    }
    // The viewer may be destroyed during the wait. This pointer lives in the coroutine, not in the
    // viewer, and turns null with it, so no member may be used after the wait until it has been
    // tested.
    QPointer<ScreenshotViewer> self(this);
    setSaving(true);
    // Address and name are settled before the wait, so paging on meanwhile doesn't change which
    // screenshot is saved.
    const std::string url = fullSizeURL(m_index);
    const QString name =
        ScreenshotFiles::suggestedFileName(QString::fromStdString(m_selection.appName), m_index, count, url);
    // The panels are copied into the save and can still ask their question once the viewer is
    // gone; the loader is passed by reference.
    const ScreenshotSaveResult result = co_await ScreenshotSaving::saveOne(m_loader, url, name, m_panels);
    // A window closed meanwhile shows the outcome nowhere.
    if (self) {
        setSaving(false);
        showStatus(result);
    }
}

QCoro::Task<> ScreenshotViewer::runSaveAll()
{
    QPointer<ScreenshotViewer> self(this);
    setSaving(true);
    // The addresses are gathered in list order before the wait, as the file numbers come from that
    // order. An empty list needs no test here, because the save reports it as a failure.
    std::vector<std::string> urls;
    for (int i = 0; i < std::ssize(m_selection.urls); ++i) {
        urls.push_back(fullSizeURL(i));
    }
    const ScreenshotSaveResult result = co_await ScreenshotSaving::saveAll(
        m_loader, std::move(urls), QString::fromStdString(m_selection.appName), m_panels);
    if (self) {
        setSaving(false);
        showStatus(result);
    }
}

void ScreenshotViewer::showStatus(const ScreenshotSaveResult& result)
{
    switch (result.kind) {
    case ScreenshotSaveResult::Kind::cancelled:
        // Leaves before anything changes, so a message from an earlier save stays until its own
        // time is up.
        return;
    case ScreenshotSaveResult::Kind::failed:
        setStatus(result.message, true);
        break;
    case ScreenshotSaveResult::Kind::saved:
        setStatus(result.count == 1 ? tr("Saved") : tr("Saved %1 screenshots").arg(result.count), false);
        break;
    }
    // Every message clears when its own time is up, even when a later one is showing by then.
    QPointer<ScreenshotViewer> self(this);
    // setStatus() has just stored the error flag, so it picks the right delay: 4 seconds for a
    // failure, 2 for a success. The action holds a QPointer because a scheduler given from outside
    // may run it after the viewer is gone.
    m_schedule(m_statusIsError ? kFailureShownFor : kSuccessShownFor, [self] {
        if (self) {
            self->setStatus(std::nullopt, self->m_statusIsError);
        }
    });
}

void ScreenshotViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Automatic background filling is off, so the backdrop has to be painted here, behind the
    // canvas and the controls.
    painter.fillRect(rect(), Qt::black);
}

void ScreenshotViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

// No layout manages these children, as the controls overlap the image. In a window of 640 by 420
// with arrows of 50 by 50, both arrows sit at y 185, the right one at x 578, and the toolbar is
// 612 wide.
void ScreenshotViewer::placeControls()
{
    m_canvas->setGeometry(rect());
    const QSize arrow = m_previous->sizeHint();
    const int top = (height() - arrow.height()) / 2;
    m_previous->setGeometry(QRect(QPoint(12, top), arrow));
    m_next->setGeometry(QRect(QPoint(width() - 12 - arrow.width(), top), arrow));
    const int toolbarHeight = m_toolbar->sizeHint().height();
    m_toolbar->setGeometry(14, 14, std::max(0, width() - 28), toolbarHeight);
    // The canvas covers the whole window, so the controls must stand above it to be seen and
    // clicked. Raising the toolbar last puts it over the arrows should they ever meet.
    m_previous->raise();
    m_next->raise();
    m_toolbar->raise();
}

} // namespace korvane
