// The small bitmaps of the ECG view's header: battery states and the recording dot.
#pragma once

#include "platform/ui/Resources.h"

namespace res
{

enum ViewBitmapId : int
{
    IDB_BATTERY_WARNING = 150, // a battery with a warning sign
    IDB_BATTERY = 151,         // a plain battery
    IDB_BATTERY_OK = 152,      // a battery with a green check mark
    IDB_RECORDING = 179,       // a red dot
};

// The bitmap of an id above; an empty bitmap for any other id.
const ui::Bitmap& ViewBitmap(int id);

} // namespace res
