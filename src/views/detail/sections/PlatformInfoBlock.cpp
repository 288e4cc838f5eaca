/*
 * Lays out an app's platform facts as one column of caption, device chips, requirements, symbol
 * lines and feature chips, leaving out each row that has no content. All of it happens in the
 * constructor, which reads the facts once and has no way to update them, so changed facts need a
 * new block. The static methods turn a device family into a name and symbol and decide on the Mac
 * compatibility line, while the helpers above them build the labels, chips and rows.
 */
#include "views/detail/sections/PlatformInfoBlock.h"

#include "app/ShownText.h"
#include "components/CapsuleBadge.h"
#include "components/Theme.h"
#include "components/TintedSymbol.h"
#include "platform/AsciiText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <array>

namespace korvane {

namespace {

struct DeviceRow
{
    const char* family;
    const char* name;
    const char* symbol;
};

// Keys are in lower case because device() lowers the family before comparing. Two keys may share a
// name and symbol, as the last two do; a family missing here still gets a chip through the
// fallback in device().
constexpr std::array<DeviceRow, 7> kDevices = {{
    {"mac", "Mac", "macbook"},
    {"iphone", "iPhone", "iphone"},
    {"ipad", "iPad", "ipad"},
    {"appletv", "Apple TV", "appletv"},
    {"watch", "Apple Watch", "applewatch"},
    {"realitydevice", "Apple Vision", "visionpro"},
    {"vision", "Apple Vision", "visionpro"},
}};

/// Every word with its first letter in capitals and the rest in lower case, as titles are written.
QString capitalizedWords(const QString& text)
{
    // Lowering everything first means that just the word starts need changing afterwards: "smart
    // DISPLAY" becomes "smart display" and then "Smart Display".
    QString out = text.toLower();
    bool wordStart = true;
    for (QChar& c : out) {
        // Digits count as part of a word, so in "2nd gen" the 2 uses up the word start and the n
        // stays small: "2nd Gen". Any other character, such as a space or hyphen, starts a new
        // word.
        if (c.isLetterOrNumber()) {
            if (wordStart) {
                c = c.toUpper();
            }
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return out;
}

QLabel* platformCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Plain text is set before the text itself, so that Qt does not guess the format and read
    // angle brackets in a value as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setFont(Theme::font(Theme::TextStyle::caption));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::secondary(palette));
    label->setPalette(palette);
    return label;
}

/// A symbol before a secondary caption text, as a label row.
QWidget* symbolLine(const QString& symbol, const QString& text, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QLabel* label = platformCaption(text, line);
    auto* icon = new QLabel(line);
    // The icon is as tall as one line of the caption, so it follows the font size and stays level
    // with the first line when the text wraps.
    const int side = label->fontMetrics().height();
    // The pixel ratio is passed along so that the symbol can be drawn for the screen's density.
    icon->setPixmap(tintedSymbol(symbol, Theme::secondary(line->palette()), side, line->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    return line;
}

CapsuleBadge* chip(const QString& text, const QString& symbol, const CapsuleBadge::Look& look, QWidget* parent)
{
    auto* badge = new CapsuleBadge(parent);
    badge->setLook(look);
    badge->setText(text);
    badge->setSymbol(symbol);
    // The name is set explicitly so that assistive tools read the chip's text, whatever the badge
    // paints itself.
    badge->setAccessibleName(text);
    return badge;
}

// The row is made without a parent; the constructor adds it to its column, which then owns it.
QHBoxLayout* chipRow(int spacing)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

PlatformInfoBlock::PlatformInfoBlock(const PlatformInfo& info, bool isMacApp, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("platformInfoBlock"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(platformCaption(tr("Platform"), this));

    if (!info.deviceFamilies.empty()) {
        // The family's name in the text colour, on the faintest fill of it.
        CapsuleBadge::Look look;
        look.tint = ViewTints::Tint::primary;
        look.washOpacity = 0.12;
        look.padding = QMargins(8, 3, 8, 3);
        QHBoxLayout* devices = chipRow(8);
        for (const std::string& family : info.deviceFamilies) {
            const Device shown = device(family);
            devices->addWidget(chip(shown.name, shown.symbol, look, this));
        }
        // The stretch takes the remaining width, which keeps the chips at the left instead of
        // spread over the row.
        devices->addStretch(1);
        column->addLayout(devices);
    }
    // Requirements can be present but empty, and both cases are left out here, since an empty
    // label would still take up a row and its spacing.
    if (info.requirements && !info.requirements->empty()) {
        auto* requirements = new QLabel(this);
        requirements->setObjectName(QStringLiteral("platformRequirements"));
        requirements->setTextFormat(Qt::PlainText);
        requirements->setText(ShownText::from(*info.requirements));
        requirements->setWordWrap(true);
        requirements->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        requirements->setFont(Theme::font(Theme::TextStyle::callout));
        column->addWidget(requirements);
    }
    if (const auto architecture = info.architectureText()) {
        column->addWidget(symbolLine(QStringLiteral("cpu"), ShownText::from(*architecture), this));
    }
    if (const auto compatibility = macCompatibilityText(info, isMacApp)) {
        column->addWidget(symbolLine(QStringLiteral("macbook"), *compatibility, this));
    }
    // The list is made once in the condition and kept for the loop below. These chips pass an
    // empty symbol, unlike the device chips.
    if (const auto features = info.featureList(); !features.empty()) {
        CapsuleBadge::Look look;
        look.tint = ViewTints::Tint::blue;
        look.washOpacity = 0.12;
        look.fontScale = 0.75;
        look.weight = QFont::Normal;
        look.padding = QMargins(6, 2, 6, 2);
        QHBoxLayout* row = chipRow(6);
        for (const std::string& feature : features) {
            row->addWidget(chip(ShownText::from(feature), QString(), look, this));
        }
        row->addStretch(1);
        column->addLayout(row);
    }
}

PlatformInfoBlock::Device PlatformInfoBlock::device(const std::string& family)
{
    // Lowering lets "iPad", "IPAD" and "ipad" find the same row. The fallback below starts from
    // the family as given, not from this copy.
    const std::string lowered = AsciiText::lowered(family);
    for (const DeviceRow& row : kDevices) {
        if (lowered == row.family) {
            return {QString::fromUtf8(row.name), QString::fromUtf8(row.symbol)};
        }
    }
    return {capitalizedWords(QString::fromStdString(family)), QStringLiteral("app")};
}

std::optional<QString> PlatformInfoBlock::macCompatibilityText(const PlatformInfo& info, bool isMacApp)
{
    // For a Mac app the line would say nothing new, so the flag rules it out even when a minimum
    // version is present.
    if (isMacApp || !info.minimumMacOSVersion) {
        return std::nullopt;
    }
    return tr("Also runs on Apple silicon Macs (macOS %1 or later)").arg(ShownText::from(*info.minimumMacOSVersion));
}

} // namespace korvane
