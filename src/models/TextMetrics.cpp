#include "models/TextMetrics.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

namespace korvane {

namespace {

// Plain ASCII without CR is one cluster per byte; CR LF is a single cluster.
bool isSimpleAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') {
            return false;
        }
    }
    return true;
}

icu::BreakIterator* characterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

// Walks at most `limit` clusters; returns how many were passed and the UTF-16 offset reached.
std::size_t walkClusters(const icu::UnicodeString& text, std::size_t limit, int32_t& offset)
{
    offset = 0;
    icu::BreakIterator* iterator = characterIterator();
    if (iterator == nullptr) {
        const auto count = static_cast<std::size_t>(text.countChar32());
        offset = text.moveIndex32(0, static_cast<int32_t>(std::min(count, limit)));
        return std::min(count, limit);
    }
    iterator->setText(text);
    std::size_t count = 0;
    for (int32_t next = iterator->next(); next != icu::BreakIterator::DONE && count < limit; next = iterator->next()) {
        ++count;
        offset = next;
    }
    return count;
}

} // namespace

std::size_t graphemeCount(std::string_view utf8)
{
    if (isSimpleAscii(utf8)) {
        return utf8.size();
    }
    const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    int32_t offset = 0;
    return walkClusters(text, static_cast<std::size_t>(-1), offset);
}

std::string graphemePrefix(std::string_view utf8, std::size_t count)
{
    if (isSimpleAscii(utf8)) {
        return std::string(utf8.substr(0, count));
    }
    const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    int32_t offset = 0;
    walkClusters(text, count, offset);
    std::string out;
    text.tempSubString(0, offset).toUTF8String(out);
    return out;
}

std::string_view graphemePrefixWithin(std::string_view utf8, std::size_t maxBytes)
{
    if (utf8.size() <= maxBytes) {
        return utf8;
    }
    if (isSimpleAscii(utf8)) {
        return utf8.substr(0, maxBytes);
    }
    icu::BreakIterator* iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    if (iterator == nullptr || U_FAILURE(status)) {
        utext_close(text);
        return {};
    }
    // Over UTF-8 the iterator's boundaries are byte offsets.
    iterator->setText(text, status);
    std::size_t kept = 0;
    for (int32_t next = iterator->next();
         U_SUCCESS(status) && next != icu::BreakIterator::DONE && static_cast<std::size_t>(next) <= maxBytes;
         next = iterator->next()) {
        kept = static_cast<std::size_t>(next);
    }
    // The iterator keeps a shallow copy that reads the caller's bytes: it lets go of them here.
    iterator->setText(icu::UnicodeString());
    utext_close(text);
    return utf8.substr(0, kept);
}

} // namespace korvane
