#pragma once

#include "foundation/File.h"

#include <cstdint>
#include <string>

namespace zevo
{

class Message;
class Radio;
class Window;

// What the plug-in and its MIDI-learn mapper ask of the editor that shows them. The editor (zevo::Editor,
// a bus node) implements it; pluginEditor() finds it behind the radio a host interface answers.
// Everything here runs on the main (GUI) thread, but postMessage.
class PluginEditor
{
public:
    virtual ~PluginEditor() = default;

    // Shows a transient text in the information overlay under the id for time milliseconds.
    virtual void showInfo(const void* id, const std::string& text, int32_t time) = 0;
    // Removes the texts shown under the id.
    virtual void hideInfo(const void* id) = 0;
    // The plug-in selected the preset at the position, or loaded a state.
    virtual void programChanged(int32_t position) = 0;
    // The editor's window; null while it is closed.
    virtual Window* getWindow() const = 0;
    // Keeps a copy of the message for the target, which the editor's idle delivers on its own thread:
    // how other threads and the engines' meters reach the editor's controls. Any thread; nothing while
    // the window is closed.
    virtual void postMessage(const Message& message, Radio* target) = 0;
};

// The editor services of a radio (an editor), or null.
PluginEditor* pluginEditor(Radio* editor);

// What the plug-in asks of the drag-and-drop target that reports a drag over the editor (the source of
// the window message 3018): the files being dragged.
class FileDragSource
{
public:
    virtual ~FileDragSource() = default;

    // The dragged file of that index; an empty file when there is none.
    virtual File getFile(int32_t index) const = 0;
};

} // namespace zevo
