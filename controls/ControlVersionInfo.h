#pragma once

#include "controls/ControlText.h"

namespace zevo
{

// The plug-in's name and version ("Vantrel Limiter 1.0.0."), or the product's about text while its
// parameter is on.
class ControlVersionInfo : public ControlText
{
public:
    ControlVersionInfo(Editor* editor, const Rect& bounds);
    ControlVersionInfo(const ControlVersionInfo& other) = default;
    ~ControlVersionInfo() override;
    ControlVersionInfo* clone() const override { return new ControlVersionInfo(*this); }

    virtual void refreshText();
    bool receive(Message& message) override;
};

} // namespace zevo
