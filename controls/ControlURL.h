#pragma once

#include "controls/ControlValueButton.h"

#include <string>

namespace zevo
{

// A button that opens a web or mail address ("url") when clicked. Only http, https and mailto
// addresses are opened, by the desktop's opener with the address as its one argument (no shell): a
// skin may come from anywhere, and must not make a click start a program or open a local file.
class ControlURL : public ControlValueButton<bool>
{
public:
    explicit ControlURL(Editor* editor);
    ControlURL(const ControlURL& other) = default;
    ~ControlURL() override;
    ControlURL* clone() const override { return new ControlURL(*this); }

    void setURL(const std::string& url) { url_ = url; }
    const std::string& getURL() const { return url_; }
    bool read(const Dictionary& entry) override;
    // A left press opens the address and is not taken, so the press goes on to what lies behind.
    bool receive(Message& message) override;

private:
    std::string url_;
};

} // namespace zevo
