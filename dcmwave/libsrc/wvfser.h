// General Series module of a waveform object.
#pragma once

#include "dcmwave/libsrc/wvfpat.h"

// General Series Module, DICOM PS3.3 C.7.3.1.
class WvfSeriesMod
{
public:
    WvfSeriesMod();

    OFCondition read(DcmItem* item);
    OFCondition write(DcmItem* item) const;
    // Not const, because invent lets it fill in Modality and Series Instance UID. Series Number
    // and Laterality are not looked at.
    bool check(const bool& invent);

    bool getModality(OFString& value);
    OFCondition setModality(const OFString& value);
    bool getSeriesInstanceUID(OFString& value);
    OFCondition setSeriesInstanceUID(const OFString& value);
    bool getSeriesNumber(OFString& value);
    OFCondition setSeriesNumber(const OFString& value);
    bool getLaterality(OFString& value);
    OFCondition setLaterality(const OFString& value);

private:
    DcmCodeString m_modality;
    // Kept apart from the element because an element without a value cannot tell "absent" from
    // "present but empty"; write goes by the flag and so can put out an empty attribute.
    bool m_modalitySet;
    DcmUniqueIdentifier m_seriesInstanceUID;
    bool m_seriesInstanceUIDSet;
    DcmIntegerString m_seriesNumber;
    bool m_seriesNumberSet;
    DcmCodeString m_laterality;
    bool m_lateralitySet;
};
