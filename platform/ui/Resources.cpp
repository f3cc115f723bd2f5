// Look-ups in resource descriptions.
#include "platform/ui/Resources.h"

namespace ui
{

const ControlResource* DialogResource::Find(int controlId) const
{
    for (const ControlResource& c : controls)
        if (c.id == controlId)
            return &c;
    return nullptr;
}

} // namespace ui
