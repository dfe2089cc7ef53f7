#pragma once

#include "controls/ControlValueButton.h"

namespace zevo
{

// One of a row of buttons that recall favourite programs: its "on" value n is its favourite number,
// and a click sets the bound parameter to n, which selects the program of favourite slot n - 1. With
// Shift held, the release first stores the current program in that slot.
class ControlFavoriteButton : public ControlValueButton<int32_t>
{
public:
    explicit ControlFavoriteButton(Editor* editor);
    ControlFavoriteButton(const ControlFavoriteButton& other) = default;
    ~ControlFavoriteButton() override;
    ControlFavoriteButton* clone() const override { return new ControlFavoriteButton(*this); }

    // A press on the favourite already selected is refused.
    bool receive(Message& message) override;

    // Slot receives the current program; the slot that held the current program, if another, receives
    // what this slot held, so that the two swap. Nothing for a slot below 0. Library: a PresetsLibrary,
    // or what has its four favourite operations.
    template <class Library>
    static void storeCurrentAsFavorite(Library& library, int32_t slot)
    {
        if (slot < 0)
            return;
        const int32_t holder = library.getCurrentFavorite();
        const int32_t previous = library.getFavorite(slot);
        library.setCurrentAsFavorite(slot);
        if (holder != -1 && holder != slot)
            library.setFavorite(holder, previous);
    }
};

} // namespace zevo
