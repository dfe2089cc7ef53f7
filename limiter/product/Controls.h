#pragma once

#include "controls/ControlFactory.h"

#include <string>

namespace zevo
{
class Control;
class Dictionary;
class Editor;
class Parameter;
} // namespace zevo

namespace Vantrel::Limiter
{

// The product's control factory: the overload lamp ("LEDOver", compared exactly) and every other class
// of the framework's table.
class Controls : public zevo::ControlFactory
{
public:
    explicit Controls(zevo::Editor* editor);
    Controls(const Controls&) = delete;
    Controls& operator=(const Controls&) = delete;
    ~Controls() override;

    zevo::Control* create(const zevo::Dictionary& entry, const std::string& className, zevo::Parameter* parameter,
                          zevo::Editor* editor) override;
};

} // namespace Vantrel::Limiter
