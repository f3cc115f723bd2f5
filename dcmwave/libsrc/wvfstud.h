// General Study module of a waveform object.
#pragma once

#include "dcmwave/libsrc/wvfpat.h"

// General Study Module, DICOM PS3.3 C.7.2.1.
class WvfStudyMod
{
public:
    WvfStudyMod();

    OFCondition read(DcmItem* item);
    OFCondition write(DcmItem* item) const;
    // With invent false a missing Study Instance UID gives false; with invent true the member
    // itself is changed, which is why the method is not const.
    bool check(const bool& invent);

    bool getStudyInstanceUID(OFString& value);
    OFCondition setStudyInstanceUID(const OFString& value);
    bool getStudyDate(OFString& value);
    OFCondition setStudyDate(const OFString& value);
    bool getStudyTime(OFString& value);
    OFCondition setStudyTime(const OFString& value);
    bool getReferringPhysicianName(OFString& value);
    OFCondition setReferringPhysicianName(const OFString& value);
    bool getStudyID(OFString& value);
    OFCondition setStudyID(const OFString& value);
    bool getAccessionNumber(OFString& value);
    OFCondition setAccessionNumber(const OFString& value);

private:
    DcmUniqueIdentifier m_studyInstanceUID;
    // Must follow its element: write looks at the flag alone, while check also wants a non-empty
    // value and clears the flag when it finds none and cannot supply one.
    bool m_studyInstanceUIDSet;
    DcmDate m_studyDate;
    // Stays false if the attribute was never read or set, and write then omits it.
    bool m_studyDateSet;
    DcmTime m_studyTime;
    bool m_studyTimeSet;
    DcmPersonName m_referringPhysicianName;
    bool m_referringPhysicianNameSet;
    DcmShortString m_studyID;
    bool m_studyIDSet;
    DcmShortString m_accessionNumber;
    bool m_accessionNumberSet;
};
