// Message boxes shown as wx dialogs.
#pragma once

#include "platform/ui/MessageBox.h"

namespace uiwx
{

class WxMessageBoxBackend : public ui::MessageBoxBackend
{
public:
    int Show(const std::string& text, const std::string& caption, unsigned type) override;
};

} // namespace uiwx
