// General Equipment module of a waveform object.
#pragma once

#include "dcmwave/libsrc/wvfpat.h"

// General Equipment Module, DICOM PS3.3 C.7.5.1.
class WvfEquipmentMod
{
public:
    WvfEquipmentMod();

    OFCondition read(DcmItem* item);
    OFCondition write(DcmItem* item) const;
    bool check(const bool& invent);

    bool getManufacturer(OFString& value);
    OFCondition setManufacturer(const OFString& value);

private:
    DcmLongString m_manufacturer;
    bool m_manufacturerSet;
};
