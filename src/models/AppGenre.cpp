/*
 * Holds the fixed table of store categories, each a numeric id paired with its English name.
 */
#include "models/AppGenre.h"

namespace korvane {

const std::vector<AppGenre>& AppGenre::all()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    // Nothing sorts the entries: a new one must be placed by name, not by id.
    static const std::vector<AppGenre> genres = {
        {6018, "Books"},
        {6000, "Business"},
        {6026, "Developer Tools"},
        {6017, "Education"},
        {6016, "Entertainment"},
        {6015, "Finance"},
        {6023, "Food & Drink"},
        {6014, "Games"},
        {6027, "Graphics & Design"},
        {6013, "Health & Fitness"},
        {6012, "Lifestyle"},
        {6021, "Magazines & Newspapers"},
        {6020, "Medical"},
        {6011, "Music"},
        {6010, "Navigation"},
        {6009, "News"},
        {6008, "Photo & Video"},
        {6007, "Productivity"},
        {6006, "Reference"},
        {6024, "Shopping"},
        {6005, "Social Networking"},
        {6004, "Sports"},
        {6003, "Travel"},
        {6002, "Utilities"},
        {6001, "Weather"},
    };
    return genres;
}

} // namespace korvane
