/*
 * Runs storeCurrentAsFavorite on a small map-backed library and compares the whole map afterwards,
 * so an unwanted change to another slot fails too.
 */
#include "controls/ControlFavoriteButton.h"

#include <gtest/gtest.h>

#include <map>

namespace zevo
{
namespace
{

// The favourite slots of a presets library: slot to position, the lowest slot holding the current one.
struct Slots
{
    std::map<int32_t, int32_t> favourites;
    int32_t current = 0;

    int32_t getFavorite(int32_t slot) const
    {
        const auto found = favourites.find(slot);
        return found == favourites.end() ? -1 : found->second;
    }
    int32_t getCurrentFavorite() const
    {
        // std::map iterates in ascending slot order, so the first match is the lowest slot.
        for (const auto& [slot, position] : favourites)
            if (position == current)
                return slot;
        return -1;
    }
    void setFavorite(int32_t slot, int32_t position) { favourites[slot] = position; }
    void setCurrentAsFavorite(int32_t slot) { favourites[slot] = current; }
};

TEST(FavoriteSlots, StoringTheCurrentProgramSwapsWithTheSlotThatHeldIt)
{
    struct Case
    {
        const char* what;
        std::map<int32_t, int32_t> before; // slot -> position
        int32_t current;
        int32_t slot;
        std::map<int32_t, int32_t> after;
    };
    // In the first row position 1 sits in slot 0 and slot 2 holds 3, so 1 goes to slot 2 and 3
    // moves back to slot 0. When slot 2 is empty its -1 moves back instead, which leaves an entry
    // of -1 in the map rather than erasing slot 0.
    const Case cases[] = {
        {"current in slot 0, slot 2 held D", {{0, 1}, {2, 3}}, 1, 2, {{0, 3}, {2, 1}}},
        {"current in slot 0, slot 2 empty", {{0, 1}}, 1, 2, {{0, -1}, {2, 1}}},
        {"current in no slot", {{0, 0}, {2, 3}}, 1, 2, {{0, 0}, {2, 1}}},
        {"current already in that slot", {{2, 1}}, 1, 2, {{2, 1}}},
        {"no slot below 0", {{0, 1}}, 1, -1, {{0, 1}}},
    };
    for (const Case& c : cases)
    {
        Slots library{c.before, c.current};
        ControlFavoriteButton::storeCurrentAsFavorite(library, c.slot);
        EXPECT_EQ(library.favourites, c.after) << c.what;
    }
}

} // namespace
} // namespace zevo
