/*
 * Fills the rectangle's four fields from a skin entry, one key each.
 */
#include "controls/EntryRect.h"

#include "documents/Dictionary.h"

namespace zevo
{

void EntryRect::read(const Dictionary& entry)
{
    entry.get("x", x);
    entry.get("y", y);
    entry.get("width", width);
    entry.get("height", height);
}

} // namespace zevo
