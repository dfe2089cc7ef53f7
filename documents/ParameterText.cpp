/*
 * Keeps a text behind a lock and announces it as a bare character pointer. Texts from the
 * preferences, a document or a caller all meet in setText, which copies under the lock and passes
 * the copy to transmitText.
 */
#include "documents/ParameterText.h"

#include "documents/Dictionary.h"
#include "foundation/Preferences.h"

#include <memory>

namespace zevo
{

ParameterText::ParameterText(Radio* parent) : Parameter(parent) {}

ParameterText::ParameterText(Radio* parent, std::string name, std::string label, const std::string& text)
    : Parameter(parent, std::move(name), std::move(label)), text_(text)
{
}

ParameterText::ParameterText(const ParameterText& other) : Parameter(other), text_(other.getText()) {}

ParameterText::~ParameterText()
{
    cutConnections();
    // Runs while text_ and its lock still exist, because exit reads the text to store it.
    ParameterText::exit();
}

void ParameterText::init()
{
    Parameter::init();
    std::string stored;
    if (const std::unique_ptr<Preferences> key = openStoredValues(Preferences::openRead))
        if (key->getString(getName(), stored))
            setText(stored, ParameterMessage::originFramework);
}

void ParameterText::exit()
{
    if (const std::unique_ptr<Preferences> key = openStoredValues(Preferences::openCreate))
        key->setString(getName(), getText());
    Parameter::exit();
}

bool ParameterText::setValueText(const std::string& newText, int32_t origin)
{
    setText(newText, origin);
    return true;
}

void ParameterText::read(const Dictionary& description)
{
    Parameter::read(description);
    setText(description.getString("value"), ParameterMessage::originDocument);
}

void ParameterText::write(Dictionary& target) const
{
    if (const Dictionary::View entry = target.addDict(getEntryName()))
        entry->set<std::string>("value", getText(), 0, true);
}

void ParameterText::transmitValue()
{
    transmitText(getText(), ParameterMessage::originFramework);
}

std::string ParameterText::getText() const
{
    CriticalSection::Guard guard(textLock_);
    return text_;
}

void ParameterText::setText(const std::string& newText, int32_t origin)
{
    std::string copy;
    {
        // The guard ends before transmitText, so a receiver may call getText or setText during
        // delivery without meeting a lock held here.
        CriticalSection::Guard guard(textLock_);
        if (text_ != newText)
            text_ = newText;
        copy = text_;
    }
    transmitText(copy, origin);
}

void ParameterText::transmitText(const std::string& copy, int32_t origin)
{
    // The cast only satisfies the pointer type. The characters outlive the call: setText holds
    // them in a local, transmitValue in a temporary that lasts until its statement ends.
    sendValue(MessageValue::fromPointer(const_cast<char*>(copy.c_str())), origin);
}

} // namespace zevo
