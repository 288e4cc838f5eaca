/*
 * Asks the X server through xprop and xwininfo where a window and its frame are, and compares the
 * answer with what Qt holds. managedWindow joins the client's rectangle and the frame's extents in
 * device pixels; isSettled scales both to Qt's pixels. Other functions bring up the window
 * manager, change openbox's frames or write extents onto a window directly. Each question runs a
 * program and blocks until it answers or times out; a failed one gives empty text, which the
 * callers turn into nullopt or false.
 */
#include "support/ManagedWindow.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace korvane::test {

namespace {

QString xOutput(const QString& program, const QStringList& arguments)
{
    // xprop and xwininfo answer at once, but a loaded machine may take long to start them.
    constexpr int kAnswerMilliseconds = 30000;
    QProcess process;
    process.start(program, arguments);
    // A program that does not start, hangs, crashes or exits with an error gives the same empty
    // text.
    if (!process.waitForFinished(kAnswerMilliseconds) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The numbers of a property as xprop prints it: "NAME = 1, 2, 3, 4"; none when it is not set.
QList<int> propertyNumbers(const QStringList& where, const QString& property)
{
    const QString text = xOutput(QStringLiteral("xprop"), where + QStringList{QStringLiteral("-notype"), property});
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    QList<int> numbers;
    if (equals < 0) {
        return numbers;
    }
    for (const QString& part : text.mid(equals + 1).split(QLatin1Char(','))) {
        bool read = false;
        const int number = part.trimmed().toInt(&read);
        // One unreadable part voids the whole list, so that a caller never takes a shortened list
        // for a full one.
        if (!read) {
            return {};
        }
        numbers.append(number);
    }
    return numbers;
}

std::optional<int> xwininfoField(const QString& text, const QString& field)
{
    // The field must begin its line, after blanks only: "  Width: 640" gives 640 for "Width". The
    // sign is read too, as a window partly off the screen has negative coordinates.
    const QRegularExpression pattern(QStringLiteral("^\\s*%1:\\s*(-?\\d+)").arg(QRegularExpression::escape(field)),
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1).toInt();
}

// A device-pixel value in Qt's own pixels, as Qt rounds it.
int logical(int pixels, double ratio)
{
    return static_cast<int>(std::lround(pixels / ratio));
}

// Leaves room for rounding: at a ratio of 1.5, device pixel 301 becomes 201, which still agrees
// with 200 in Qt.
bool withinAPixel(int a, int b)
{
    return std::abs(a - b) <= 1;
}

} // namespace

std::optional<ManagedWindow> managedWindow(const QWidget& window)
{
    // winId creates the native window if the widget has none yet.
    const QString id = QStringLiteral("0x%1").arg(window.winId(), 0, 16);
    const QList<int> extents = propertyNumbers({QStringLiteral("-id"), id}, QStringLiteral("_NET_FRAME_EXTENTS"));
    // Without exactly four extents nothing has set the window's frame, so it does not count as
    // managed.
    if (extents.size() != 4) {
        return std::nullopt;
    }
    const QString info = xOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const auto x = xwininfoField(info, QStringLiteral("Absolute upper-left X"));
    const auto y = xwininfoField(info, QStringLiteral("Absolute upper-left Y"));
    const auto width = xwininfoField(info, QStringLiteral("Width"));
    const auto height = xwininfoField(info, QStringLiteral("Height"));
    if (!x || !y || !width || !height) {
        return std::nullopt;
    }
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    return ManagedWindow{QRect(*x, *y, *width, *height), QMargins(extents[0], extents[2], extents[1], extents[3])};
}

std::optional<QRect> workArea()
{
    const QList<int> area = propertyNumbers({QStringLiteral("-root")}, QStringLiteral("_NET_WORKAREA"));
    // The property carries four numbers for each desktop; the first desktop's are used.
    if (area.size() < 4) {
        return std::nullopt;
    }
    return QRect(area[0], area[1], area[2], area[3]);
}

bool isSettled(const QWidget& window)
{
    // Has to come first: its call of winId also ensures that the window handle used below exists.
    const auto managed = managedWindow(window);
    if (!managed) {
        return false;
    }
    const double ratio = window.devicePixelRatioF();
    const QRect client = window.geometry();
    // The window's frame as Qt last read it: the widget's own copy follows only its moves.
    const QRect frame = client.marginsAdded(window.windowHandle()->frameMargins());
    const QRect managedFrame = managed->frame();
    return withinAPixel(logical(managed->client.x(), ratio), client.x()) &&
           withinAPixel(logical(managed->client.y(), ratio), client.y()) &&
           withinAPixel(logical(managed->client.width(), ratio), client.width()) &&
           withinAPixel(logical(managed->client.height(), ratio), client.height()) &&
           withinAPixel(logical(managedFrame.x(), ratio), frame.x()) &&
           withinAPixel(logical(managedFrame.y(), ratio), frame.y()) &&
           withinAPixel(logical(managedFrame.width(), ratio), frame.width()) &&
           withinAPixel(logical(managedFrame.height(), ratio), frame.height());
}

bool startHeldBackWindowManager()
{
    const QString request = qEnvironmentVariable("KORVANE_TEST_WINDOW_MANAGER_REQUEST");
    if (request.isEmpty()) {
        return false;
    }
    // Creating the file is the whole request; nothing is written into it.
    QFile file(request);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.close();
    // with-window-manager.sh tries openbox again when it does not come up: three tries of 40 s at most.
    constexpr int kStartMilliseconds = 130000;
    // A running window manager sets this property on the root window. The wait keeps Qt's events
    // going between the questions.
    return QTest::qWaitFor(
        [] {
            return xOutput(QStringLiteral("xprop"),
                           {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id"));
        },
        kStartMilliseconds);
}

bool changeFrames(const QString& frames)
{
    const QString config = qEnvironmentVariable("KORVANE_TEST_OPENBOX_CONFIG");
    if (config.isEmpty()) {
        return false;
    }
    // QFile::copy does not overwrite, so the earlier configuration has to go first. For "standard"
    // none takes its place.
    QFile::remove(config);
    if (frames != QLatin1String("standard")) {
        const QString chosen =
            QStringLiteral("%1/frames-%2.xml").arg(qEnvironmentVariable("KORVANE_TEST_OPENBOX_FRAMES"), frames);
        if (!QFile::copy(chosen, config)) {
            return false;
        }
    }
    // True says that the command succeeded, not that the windows already have their new frames;
    // isSettled can tell that.
    return QProcess::execute(QStringLiteral("openbox"), {QStringLiteral("--reconfigure")}) == 0;
}

bool tellFrameExtents(const QWidget& window, QMargins extents)
{
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    const QString numbers =
        QStringLiteral("%1,%2,%3,%4").arg(extents.left()).arg(extents.right()).arg(extents.top()).arg(extents.bottom());
    // The format 32c stands for 32-bit cardinals. Margins of left 1, top 24, right 2 and bottom 4
    // are sent as "1,2,24,4".
    return QProcess::execute(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), QStringLiteral("0x%1").arg(window.winId(), 0, 16),
                              QStringLiteral("-f"), QStringLiteral("_NET_FRAME_EXTENTS"), QStringLiteral("32c"),
                              QStringLiteral("-set"), QStringLiteral("_NET_FRAME_EXTENTS"), numbers}) == 0;
}

QString describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3×%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace korvane::test
