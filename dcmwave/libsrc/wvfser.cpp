// General Series module of a waveform object.
#include "dcmwave/libsrc/wvfser.h"

// Keeps four series-level attributes of a waveform object, each as a DCMTK element paired with a
// flag that says whether it takes part in output. The constructor binds each element to its tag
// and clears the flags; read fills both from an item, and the setters hand both to a shared
// helper. check can supply a missing modality or series UID, so it belongs before write, which
// inserts copies of the flagged elements only.
WvfSeriesMod::WvfSeriesMod()
    : m_modality(DCM_Modality), m_modalitySet(false), m_seriesInstanceUID(DCM_SeriesInstanceUID),
      m_seriesInstanceUIDSet(false), m_seriesNumber(DCM_SeriesNumber), m_seriesNumberSet(false),
      m_laterality(DCM_Laterality), m_lateralitySet(false)
{
}

// Fails only for a null item. The outcome of the single attribute reads is not examined here, so
// missing attributes do not turn into an error; check judges the required ones later.
OFCondition WvfSeriesMod::read(DcmItem* item)
{
    if (item == NULL)
        return EC_IllegalParameter;
    DCMWAVE_DEBUG("WvfSeriesMod: Reading General Series Module");
    const char* module = "WvfSeriesMod";
    wvfReadAttribute(item, m_modality, m_modalitySet, module, "Modality");
    wvfReadAttribute(item, m_seriesInstanceUID, m_seriesInstanceUIDSet, module, "Series Instance UID");
    wvfReadAttribute(item, m_seriesNumber, m_seriesNumberSet, module, "Series Number");
    wvfReadAttribute(item, m_laterality, m_lateralitySet, module, "Laterality");
    return EC_Normal;
}

// Inserts heap copies, so the members stay usable and the same module can be written into several
// items.
OFCondition WvfSeriesMod::write(DcmItem* item) const
{
    DCMWAVE_DEBUG("WvfSeriesMod: Writing General Series Module information");
    if (item == NULL)
        return EC_IllegalParameter;
    // One condition runs through all inserts: after the first failure addElementToDataset inserts
    // nothing more but still frees each copy it is given.
    OFCondition result = EC_Normal;
    if (m_modalitySet)
        WvfUtils::addElementToDataset(result, item, new DcmCodeString(m_modality));
    if (m_seriesInstanceUIDSet)
        WvfUtils::addElementToDataset(result, item, new DcmUniqueIdentifier(m_seriesInstanceUID));
    if (m_seriesNumberSet)
        WvfUtils::addElementToDataset(result, item, new DcmIntegerString(m_seriesNumber));
    if (m_lateralitySet)
        WvfUtils::addElementToDataset(result, item, new DcmCodeString(m_laterality));
    return result;
}

// Stops at the modality if that cannot be satisfied, leaving the UID untouched.
bool WvfSeriesMod::check(const bool& invent)
{
    if (WvfUtils::checkAndInventType1Attrib(m_modality, invent, "UNKNOWN", m_modalitySet).bad())
        return false;
    char uid[100];
    // A fresh UID is made on each call that gets this far, but it is used only if the current one
    // is missing and invent is true.
    dcmGenerateUniqueIdentifier(uid, "1.2.276.0.7230010.3.1.3");
    return WvfUtils::checkAndInventType1Attrib(m_seriesInstanceUID, invent, uid, m_seriesInstanceUIDSet)
        .good();
}

bool WvfSeriesMod::getModality(OFString& value)
{
    return wvfGetValue(m_modality, m_modalitySet, value);
}

OFCondition WvfSeriesMod::setModality(const OFString& value)
{
    return wvfSetValue(m_modality, m_modalitySet, value);
}

bool WvfSeriesMod::getSeriesInstanceUID(OFString& value)
{
    return wvfGetValue(m_seriesInstanceUID, m_seriesInstanceUIDSet, value);
}

OFCondition WvfSeriesMod::setSeriesInstanceUID(const OFString& value)
{
    return wvfSetValue(m_seriesInstanceUID, m_seriesInstanceUIDSet, value);
}

bool WvfSeriesMod::getSeriesNumber(OFString& value)
{
    return wvfGetValue(m_seriesNumber, m_seriesNumberSet, value);
}

OFCondition WvfSeriesMod::setSeriesNumber(const OFString& value)
{
    return wvfSetValue(m_seriesNumber, m_seriesNumberSet, value);
}

bool WvfSeriesMod::getLaterality(OFString& value)
{
    return wvfGetValue(m_laterality, m_lateralitySet, value);
}

OFCondition WvfSeriesMod::setLaterality(const OFString& value)
{
    return wvfSetValue(m_laterality, m_lateralitySet, value);
}
