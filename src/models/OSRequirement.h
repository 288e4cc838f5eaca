#pragma once

#include <string>
#include <utility>

namespace korvane {

struct ITunesApp;

/// The highest minimum OS version an app may ask for: any, or at most a dotted version text.
class OSRequirement
{
public:
    enum class Kind
    {
        any,
        atMost,
    };

    OSRequirement() = default;

    static OSRequirement atMost(std::string version) { return OSRequirement(std::move(version)); }

    Kind kind() const { return m_kind; }

    /// The version text of atMost; empty for any.
    const std::string& version() const { return m_version; }

    /// An app without a minimum OS version passes.
    bool matches(const ITunesApp& app) const;

    bool operator==(const OSRequirement&) const = default;

private:
    explicit OSRequirement(std::string version)
        : m_kind(Kind::atMost)
        , m_version(std::move(version))
    {}

    Kind m_kind = Kind::any;
    std::string m_version;
};

} // namespace korvane
