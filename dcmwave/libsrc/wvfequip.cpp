// General Equipment module of a waveform object.
#include "dcmwave/libsrc/wvfequip.h"

// Carries the manufacturer between a dataset and memory, with a flag that tells whether a value is
// present. read() and the setter fill both, and write() puts out the element only when the flag is
// set.
WvfEquipmentMod::WvfEquipmentMod() : m_manufacturer(DCM_Manufacturer), m_manufacturerSet(false) {}

OFCondition WvfEquipmentMod::read(DcmItem* item)
{
    if (item == NULL)
        return EC_IllegalParameter;
    DCMWAVE_DEBUG("WvfEquipmentMod: Reading General Equipment Module");
    // A missing manufacturer does not fail the read, because the outcome of this call is not
    // passed on.
    wvfReadAttribute(item, m_manufacturer, m_manufacturerSet, "WvfEquipmentMod", "Manufacturer");
    return EC_Normal;
}

OFCondition WvfEquipmentMod::write(DcmItem* item) const
{
    DCMWAVE_DEBUG("WvfEquipmentMod: Writing General Equipment Module information");
    if (item == NULL)
        return EC_IllegalParameter;
    OFCondition result = EC_Normal;
    // The dataset gets a copy, so the member keeps its value for later calls.
    if (m_manufacturerSet)
        WvfUtils::addElementToDataset(result, item, new DcmLongString(m_manufacturer));
    return result;
}

bool WvfEquipmentMod::check(const bool&)
{
    return true;
}

bool WvfEquipmentMod::getManufacturer(OFString& value)
{
    return wvfGetValue(m_manufacturer, m_manufacturerSet, value);
}

OFCondition WvfEquipmentMod::setManufacturer(const OFString& value)
{
    return wvfSetValue(m_manufacturer, m_manufacturerSet, value);
}
