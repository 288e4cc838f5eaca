/*
 * Holds a table of pointers to libcurl functions, filled from a single list of names. The list is
 * expanded twice: here to declare one member for each name, and in load() to look up the matching
 * symbol and store it in that member. get() runs load() on its first call and returns the same
 * table afterwards, so a pointer is used through get() and not from a CurlLibrary made elsewhere,
 * whose members are all null.
 */
#pragma once

#include <curl/curl.h>

namespace korvane {

/// libcurl, loaded on the first transfer or address check rather than at start: with the TLS, HTTP/2
/// and name libraries it pulls in, loading it costs more than a whole local command.
struct CurlLibrary
{
// Names stand without their curl_ prefix, which both expansions add: X(easy_init) becomes the
// member easy_init and the symbol "curl_easy_init". A function added here gets its member and its
// lookup together. The macro is left defined because load() expands it again.
#define KORVANE_CURL_FUNCTIONS(X)                                                                                      \
    X(global_init)                                                                                                     \
    X(easy_init)                                                                                                       \
    X(easy_cleanup)                                                                                                    \
    X(easy_setopt)                                                                                                     \
    X(easy_getinfo)                                                                                                    \
    X(easy_strerror)                                                                                                   \
    X(multi_init)                                                                                                      \
    X(multi_cleanup)                                                                                                   \
    X(multi_add_handle)                                                                                                \
    X(multi_remove_handle)                                                                                             \
    X(multi_perform)                                                                                                   \
    X(multi_poll)                                                                                                      \
    X(multi_info_read)                                                                                                 \
    X(share_init)                                                                                                      \
    X(share_setopt)                                                                                                    \
    X(share_cleanup)                                                                                                   \
    X(slist_append)                                                                                                    \
    X(slist_free_all)                                                                                                  \
    X(url)                                                                                                             \
    X(url_cleanup)                                                                                                     \
    X(url_get)                                                                                                         \
    X(url_set)                                                                                                         \
    X(free)

// decltype takes the exact type from curl.h without calling or linking to the function. Calls
// through these members bypass the argument checks that curl.h builds into its own macros, so
// easy_setopt needs arguments of exactly the type the option expects, such as 1L for a long.
#define KORVANE_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
    KORVANE_CURL_FUNCTIONS(KORVANE_CURL_MEMBER)
#undef KORVANE_CURL_MEMBER

    /// The loaded library, initialised once; throws TransportError when it cannot be loaded.
    static const CurlLibrary& get();
};

} // namespace korvane
