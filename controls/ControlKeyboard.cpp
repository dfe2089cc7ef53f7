/*
 * Turns mouse presses into notes for the plug-in, lights keys for notes from the engine, and makes
 * zones from dropped samples. Each input comes through receive, which hands it to press, release,
 * glide, dropSample or engineNote. The lit keys live in the atomic words of pressed_, which the
 * mouse and the engine both change, while heldKey_ remembers the one key the mouse holds, with 0
 * for none. read takes the key range and images and ends in init, which must run again whenever
 * the range or size changes, since drawing, hit testing and repainting all rely on the layout it
 * computes.
 */
#include "controls/ControlKeyboard.h"

#include "controls/DroppedFile.h"
#include "documents/Dictionary.h"
#include "documents/Settings.h"
#include "editor/Bitmap.h"
#include "editor/Canvas.h"
#include "editor/PopupMenu.h"
#include "editor/Resources.h"
#include "editor/Window.h"
#include "foundation/KeyNames.h"
#include "foundation/Message.h"
#include "foundation/MidiNames.h"
#include "foundation/System.h"
#include "plugin/Module.h"
#include "plugin/Plugin.h"
#include "plugin/audio/Engine.h"
#include "plugin/audio/Note.h"
#include "sampler/SampleStore.h"
#include "sampler/ZoneManager.h"

#include <cmath>

namespace zevo
{

namespace
{

// Guards the shifts and array indexes of the pressed bits, which have room for keys 0 to 127 in
// two 64-bit words.
bool isKey(int32_t key)
{
    return key >= 0 && key <= KeyboardLayout::lastKey;
}

} // namespace

ControlKeyboard::ControlKeyboard(Editor* editor, const Rect& bounds) : Control(editor, bounds) {}

// Atomics cannot be copied, so the bits are loaded and stored word by word in the body. engine_ is
// left out and starts as null; the copy finds its engine when init runs.
ControlKeyboard::ControlKeyboard(const ControlKeyboard& other)
    : Control(other), ControlDropRange<int16_t>(other), lowKey_(other.lowKey_), highKey_(other.highKey_),
      selected_(other.selected_), color_(other.color_), layout_(other.layout_), heldKey_(other.heldKey_),
      bitmaps_(other.bitmaps_)
{
    for (size_t i = 0; i < pressed_.size(); ++i)
        pressed_[i].store(other.pressed_[i].load());
}

ControlKeyboard::~ControlKeyboard()
{
    // Before the members go: the engine may be delivering a note on its own thread.
    cutConnections();
}

bool ControlKeyboard::read(const Dictionary& entry)
{
    const bool result = Control::read(entry);
    int32_t low = 0;
    int32_t high = 0;
    const Dictionary::View lowEntry = entry.getElement("lokey");
    const Dictionary::View highEntry = entry.getElement("hikey");
    // A missing or unreadable end leaves both at their former values, so the range never mixes one
    // new end with one old one.
    if (lowEntry && highEntry && Dictionary::fromText(lowEntry->getAttribute("value"), low) &&
        Dictionary::fromText(highEntry->getAttribute("value"), high))
    {
        // Held to the MIDI keys, so a skin cannot lay out keys that no note reaches.
        lowKey_ = static_cast<int16_t>(std::clamp(low, 0, KeyboardLayout::lastKey));
        highKey_ = static_cast<int16_t>(std::clamp(high, 0, KeyboardLayout::lastKey));
    }
    if (const Dictionary::View list = entry.getElement("bitmaps"))
    {
        Resources* resources = processResources();
        // The order of the strings matters: imageOf picks an image by its place in this list. A
        // name that yields no bitmap adds no entry.
        for (uint32_t i = 0; i < list->countChildren("string"); ++i)
            if (const Dictionary::View item = list->getChild(i, "string"); item && resources)
                if (std::shared_ptr<Bitmap> bitmap = resources->getBitmap(item->getAttribute("value")))
                    bitmaps_.push_back(std::move(bitmap));
    }
    if (const Dictionary::View colour = entry.getElement("colorSelect"))
        color_.setFromString(colour->getAttribute("value"));
    // Last, because the layout is computed from the range read above.
    init();
    return result;
}

void ControlKeyboard::init()
{
    Control::init();
    const Rect local = getLocalRect();
    layout_.layout(lowKey_, highKey_, local.width(), local.height());
    releaseAllKeys();
    listenToEngine();
}

// Clears the lights and the held key only. No note-off is sent, so a note that is still sounding
// is not ended from here.
void ControlKeyboard::releaseAllKeys()
{
    for (std::atomic<uint64_t>& bits : pressed_)
        bits.store(0);
    heldKey_ = 0;
}

Engine* ControlKeyboard::getEngine() const
{
    const auto* module = dynamic_cast<const Module*>(const_cast<ControlKeyboard*>(this)->getParent());
    return module ? module->getEngine() : nullptr;
}

// Called again with each init, since the parent module, and with it the engine, can differ by
// then. The former engine is tuned out only if it is another one and still among the stations.
// Without a module engine_ becomes null and nothing is tuned in.
void ControlKeyboard::listenToEngine()
{
    Engine* engine = getEngine();
    if (engine_ && engine_ != engine && hasStation(engine_))
        tuneOut(engine_);
    engine_ = engine;
    if (engine_)
        tuneIn(engine_);
}

Plugin* ControlKeyboard::getPluginObject() const
{
    Editor* editor = getOwningEditor();
    return editor ? dynamic_cast<Plugin*>(editor->getPlugin()) : nullptr;
}

bool ControlKeyboard::isKeyPressed(int32_t key) const
{
    if (!isKey(key))
        return false;
    // The quotient picks the word and the remainder the bit: key 100 is bit 36 of word 1. The
    // shift binds tighter than the mask, so the wanted bit is moved down before it is isolated.
    return (pressed_[static_cast<size_t>(key) / 64].load() >> (key % 64) & 1) != 0;
}

void ControlKeyboard::invalidateKey(int32_t key)
{
    if (!layout_.inRange(key))
        return;
    // The key's rectangle is relative to the control, and the dirty list takes it moved by the
    // control's absolute corner. An image may be larger than its key, and drawKey paints the whole
    // frame, so the frame's size is what must be repainted.
    Rect rect = layout_.getKeyRect(key);
    if (const std::shared_ptr<Bitmap> image = imageOf(key))
        rect.setSize(image->getFrameRect());
    if (Editor* editor = getOwningEditor())
        editor->addDirtyRect(rect + getAbsoluteRect().topLeft());
}

// Atomic or/and changes one bit and leaves the other 63 as they are, so the mouse and the engine
// can change keys of the same word at once without losing either change. A key outside the layout
// still keeps its bit but asks for no repaint.
void ControlKeyboard::setKeyPressed(int32_t key, bool on)
{
    if (!isKey(key))
        return;
    const uint64_t bit = uint64_t(1) << (key % 64);
    std::atomic<uint64_t>& word = pressed_[static_cast<size_t>(key) / 64];
    if (on)
        word.fetch_or(bit);
    else
        word.fetch_and(~bit);
    if (Editor* editor = getOwningEditor(); editor && layout_.inRange(key))
        editor->addDirtyRect(layout_.getKeyRect(key) + getAbsoluteRect().topLeft());
}

void ControlKeyboard::setSelectedRange(const Range<int16_t>& range)
{
    if (range == selected_)
        return;
    selected_ = range;
    setNeedsRedraw(true);
}

// A single point covers one key, so both ends are the same.
Range<int16_t> ControlKeyboard::getRangeAt(const Point& point)
{
    const auto key = static_cast<int16_t>(keyAt(point));
    return {key, key};
}

void ControlKeyboard::rangeChanged()
{
    if (Editor* editor = getOwningEditor())
    {
        WindowMessage repaint(this, idRepaint, 0);
        editor->postMessage(repaint, this);
    }
}

std::string ControlKeyboard::getValueText()
{
    const Plugin* plugin = getPluginObject();
    return "Keyboard Tuning: " + (plugin ? plugin->getCurrentTuningName() : std::string());
}

void ControlKeyboard::showContextMenu(PopupMenu* menu, const Point& point)
{
    if (menu)
        if (const Plugin* plugin = getPluginObject())
            if (PopupMenu* tunings = menu->addSubmenu(PopupMenu::Item(this, 0, "Keyboard Tuning", 0)))
            {
                for (int32_t i = 0; i < plugin->getTuningCount(); ++i)
                {
                    // An empty name ends the list early, even when the count promises more.
                    const std::string name = plugin->getTuningName(i);
                    if (name.empty())
                        break;
                    // The id is the tuning's index plus one because 0 is the id of the sub-menu
                    // entry itself; receive takes the one off again.
                    tunings->addItem(PopupMenu::Item(this, i + 1, name,
                                                     i == plugin->getCurrentTuning() ? PopupMenu::Item::flagChecked : 0));
                }
                menu->addSeparator();
            }
    Control::showContextMenu(menu, point);
}

// The further down the key the press lands, the louder the note: on a key 100 high, y 0 gives 0, y
// 50 gives 63.5, which rounds to the even 64, and y 100 gives 127. A key without height gives 0,
// which also avoids the division.
int32_t ControlKeyboard::velocityAt(int32_t y, int32_t key) const
{
    const int32_t height = layout_.getKeyRect(key).height();
    if (height <= 0)
        return 0;
    const auto velocity = static_cast<int32_t>(std::nearbyint(static_cast<float>(y) * 127.0f / static_cast<float>(height)));
    return velocity & 0xFF;
}

// The note lives on this stack frame and the message carries only its address, so a receiver must
// be done with it by the time deliverNote returns.
void ControlKeyboard::sendNote(int32_t status, int32_t key, int32_t velocity)
{
    Note note(getParent());
    note.setMidi(status, 0, key, velocity, 0, 0, 0);
    MidiMessage message(this, status == 0x90 ? MidiMessage::idNoteOn : MidiMessage::idNoteOther, &note, 0);
    deliverNote(message);
}

void ControlKeyboard::deliverNote(MidiMessage& message)
{
    if (Editor* editor = getOwningEditor())
        if (Radio* plugin = editor->getPlugin())
            plugin->receive(message);
}

bool ControlKeyboard::press(const Point& point)
{
    const int32_t key = keyAt(point);
    // Key 0 cannot be played with the mouse, since 0 in heldKey_ means that nothing is held. A key
    // already lit, perhaps by the engine, is not struck again. In both cases receive passes the
    // press on to the base class.
    if (key <= 0 || isKeyPressed(key))
        return false;
    sendNote(0x90, key, velocityAt(point.y, key));
    invalidateKey(key);
    setKeyPressed(key, true);
    heldKey_ = static_cast<int16_t>(key);
    return true;
}

// Ends the note of the key in heldKey_, not of the one under the mouse, so the note that was
// started is the one that stops. The point serves only for the velocity.
bool ControlKeyboard::release(const Point& point)
{
    const int32_t held = heldKey_;
    sendNote(0x80, held, velocityAt(point.y, held));
    invalidateKey(held);
    setKeyPressed(held, false);
    heldKey_ = 0;
    return true;
}

bool ControlKeyboard::glide(const Point& point)
{
    const int32_t key = keyAt(point);
    // Moving within the held key, or off the keys, changes nothing, and the held note sounds on
    // until the mouse reaches another key or is released.
    if (key <= 0 || key == heldKey_)
        return true;
    const int32_t velocity = velocityAt(point.y, key);
    const int32_t held = heldKey_;
    // The old note ends before the new one starts, both with the velocity at the new position.
    sendNote(0x80, held, velocity);
    sendNote(0x90, key, velocity);
    invalidateKey(held);
    invalidateKey(key);
    setKeyPressed(key, true);
    setKeyPressed(held, false);
    heldKey_ = static_cast<int16_t>(key);
    return true;
}

bool ControlKeyboard::dropSample(const WindowMessage& message)
{
    const auto [path, start, end] = droppedFile(message);
    SampleStore* store = sampleStore();
    const std::string id = store ? store->addFile(File(path)) : std::string();
    ZoneManager* zones = zoneManager();
    if (!id.empty() && zones)
    {
        const Range<int16_t> keys = getDropRange();
        // The zone is inserted whether or not the drop names a part of the file; only a real part,
        // with start before end, sets the parameters below. They cut the sample and its display to
        // that part, turn the loop off and put the root note mid-range: keys 48 to 59 give (48 +
        // 59) / 2 = 53.
        if (const ZoneManager::ZonePtr zone = zones->getZone(zones->insertZone(keys, id)); zone && start < end)
            if (const Dictionary::View parameters = zone->getParameters())
            {
                parameters->set<int32_t>(keySampleStart, start, 0, true);
                parameters->set<int32_t>(keySampleEnd, end, 0, true);
                parameters->set<int32_t>(keySampleDisplayStart, start, 0, true);
                parameters->set<int32_t>(keySampleDisplayEnd, end, 0, true);
                parameters->set(keySampleLoopOn, false, 0, true);
                parameters->set<int32_t>(keyWaveRootNote, (keys.low + keys.high) / 2, 0, true);
            }
    }
    // Gives back the use that addFile took, also when no zone was made.
    if (!id.empty())
        store->releaseSample(id); // the zone holds its own use
    setNeedsRedraw(true);
    return true;
}

bool ControlKeyboard::engineNote(const Message& message, int32_t id)
{
    const auto* note = static_cast<const Note*>(message.getValue().getPointer());
    if (!note || !layout_.inRange(note->getKey()))
        return false;
    const int32_t key = note->getKey();
    if (id == MidiMessage::idNoteOn)
    {
        Editor* editor = getOwningEditor();
        const Window* window = editor ? editor->getWindow() : nullptr;
        // Holding Alt while playing a note makes its key the root note. The key state is not tied
        // to this window, hence the focus test: Alt pressed for another window must not alter the
        // sample.
        if (System::isKeyDown(keyAlt) && window && window->hasFocus())
            if (auto* tree = dynamic_cast<Settings*>(getSettings()))
                tree->setLong({keyWaveRootNote, 0}, key, ParameterMessage::originEditor);
        setKeyPressed(key, true);
        return true;
    }
    setKeyPressed(key, false);
    return true;
}

bool ControlKeyboard::receive(Message& message)
{
    if (auto* window = message.as<WindowMessage>())
    {
        // The drag handling of ControlDropRange looks first. A drop that it does not consume
        // reaches dropSample below.
        if (handleDragMessage(*window))
            return true;
        switch (window->getId())
        {
        case WindowMessage::idLeftDown:
        case WindowMessage::idLeftDoubleClick:
        case WindowMessage::idRightDown:
        case WindowMessage::idRightDoubleClick:
            if (!isEditable())
                return Control::receive(message);
            return press(window->getPoint()) || Control::receive(message);
        case WindowMessage::idLeftUp:
        case WindowMessage::idRightUp:
            return release(window->getPoint());
        case idDragStep:
            return glide(window->getPoint());
        case WindowMessage::idHostDrop:
        case WindowMessage::idDrop:
            return dropSample(*window);
        default:
            return Control::receive(message);
        }
    }
    if (message.as<MidiMessage>() &&
        (message.getId() == MidiMessage::idNoteOn || message.getId() == MidiMessage::idNoteOther))
    {
        if (!engineNote(message, message.getId()))
            return Control::receive(message);
        // The base class sees the note too, but its answer is dropped, as the note has been
        // handled.
        Control::receive(message);
        return true;
    }
    if (auto* command = message.as<ControlMessage>(); command && command->getId() == idMenuCommand)
    {
        const int64_t entry = command->getValue().asInt64();
        Plugin* plugin = getPluginObject();
        if (plugin && entry >= 1 && entry <= plugin->getTuningCount())
        {
            plugin->selectTuning(static_cast<int32_t>(entry - 1));
            return true;
        }
    }
    return Control::receive(message);
}

std::shared_ptr<Bitmap> ControlKeyboard::imageOf(int32_t key) const
{
    if (bitmaps_.empty() || key < 0)
        return nullptr;
    // The images repeat along the keyboard. With twelve of them key 60 takes image 0 and key 61
    // image 1, and every octave looks the same.
    return bitmaps_[static_cast<size_t>(key) % bitmaps_.size()];
}

void ControlKeyboard::drawKey(Canvas& canvas, int32_t key)
{
    const Rect rect = layout_.getKeyRect(key);
    const bool pressed = isKeyPressed(key);
    const bool black = isBlackKey(key);
    const bool selected = key >= selected_.low && key <= selected_.high;
    if (const std::shared_ptr<Bitmap> image = imageOf(key))
    {
        Rect frame = image->getFrameRect().atOrigin();
        // The image is a grid of frames. Rows 0 and 1 are the plain key, released and pressed; 2
        // and 3 the selected key; 4 and 5 the drop target, which wins over the selection. A
        // pressed drop target thus takes row 1 + 4 = 5. White keys choose a column by their place
        // among the white keys; black keys stay in column 0.
        const int32_t rows = (pressed ? 1 : 0) + (isDropTarget(static_cast<int16_t>(key)) ? 4 : (selected ? 2 : 0));
        frame += Point(black ? 0 : layout_.whiteColumn(key) * frame.width(), rows * frame.height());
        Rect target = rect;
        target.setSize(frame);
        canvas.drawBitmap(*image, frame, target);
        return;
    }
    Color brush = black ? Color::black : Color::white;
    if (pressed)
        brush = Color::red;
    else if (selected)
        brush.blendToward(color_, 0.5f);
    canvas.setBrushColor(brush);
    canvas.fillRect(rect);
    canvas.setPenColor(Color::black);
    canvas.frameRect(rect);
}

void ControlKeyboard::draw(Canvas& canvas, const Rect& r)
{
    // Two passes over the whole range: in a single one, a white key would paint over the edge of
    // the black key before it.
    for (const bool black : {false, true})
        for (int32_t key = layout_.getLowKey(); key <= layout_.getHighKey(); ++key)
            if (isBlackKey(key) == black && layout_.getKeyRect(key).intersects(r))
                drawKey(canvas, key);
}

} // namespace zevo
