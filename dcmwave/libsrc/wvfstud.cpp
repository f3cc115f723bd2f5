// General Study module of a waveform object.
#include "dcmwave/libsrc/wvfstud.h"

// Keeps six study-level attributes of a waveform object, each as a DCMTK element with a presence
// flag beside it. read loads them from an item, the accessors pass element and flag together to
// shared helpers, and write copies the flagged ones into another item. Only the study UID is
// enforced: check accepts it or, if allowed, replaces a missing one, which has to happen before
// write for the new UID to appear in the output.
WvfStudyMod::WvfStudyMod()
    : m_studyInstanceUID(DCM_StudyInstanceUID), m_studyInstanceUIDSet(false), m_studyDate(DCM_StudyDate),
      m_studyDateSet(false), m_studyTime(DCM_StudyTime), m_studyTimeSet(false),
      m_referringPhysicianName(DCM_ReferringPhysicianName), m_referringPhysicianNameSet(false),
      m_studyID(DCM_StudyID), m_studyIDSet(false), m_accessionNumber(DCM_AccessionNumber),
      m_accessionNumberSet(false)
{
}

// Returns success for every non-null item, whatever it lacks, so a caller that needs a study UID
// must follow up with check.
OFCondition WvfStudyMod::read(DcmItem* item)
{
    if (item == NULL)
        return EC_IllegalParameter;
    DCMWAVE_DEBUG("WvfStudyMod: Reading General Study Module");
    // Handed to every attribute read below together with a readable attribute name.
    const char* module = "WvfStudyMod";
    wvfReadAttribute(item, m_studyInstanceUID, m_studyInstanceUIDSet, module, "Study Instance UID");
    wvfReadAttribute(item, m_studyDate, m_studyDateSet, module, "Study Date");
    wvfReadAttribute(item, m_studyTime, m_studyTimeSet, module, "Study Time");
    wvfReadAttribute(item, m_referringPhysicianName, m_referringPhysicianNameSet, module,
                     "Referring Physician's Name");
    wvfReadAttribute(item, m_studyID, m_studyIDSet, module, "Study ID");
    wvfReadAttribute(item, m_accessionNumber, m_accessionNumberSet, module, "Accession Number");
    return EC_Normal;
}

// Absent attributes are left out rather than written empty. A failure leaves the elements inserted
// before it in the item, since nothing is rolled back.
OFCondition WvfStudyMod::write(DcmItem* item) const
{
    DCMWAVE_DEBUG("WvfStudyMod: Writing General Study Module information");
    if (item == NULL)
        return EC_IllegalParameter;
    OFCondition result = EC_Normal;
    // The copy made here passes to addElementToDataset, which either gives it to the item or
    // deletes it; it must not be used or freed afterwards.
    if (m_studyInstanceUIDSet)
        WvfUtils::addElementToDataset(result, item, new DcmUniqueIdentifier(m_studyInstanceUID));
    if (m_studyDateSet)
        WvfUtils::addElementToDataset(result, item, new DcmDate(m_studyDate));
    if (m_studyTimeSet)
        WvfUtils::addElementToDataset(result, item, new DcmTime(m_studyTime));
    if (m_referringPhysicianNameSet)
        WvfUtils::addElementToDataset(result, item, new DcmPersonName(m_referringPhysicianName));
    if (m_studyIDSet)
        WvfUtils::addElementToDataset(result, item, new DcmShortString(m_studyID));
    if (m_accessionNumberSet)
        WvfUtils::addElementToDataset(result, item, new DcmShortString(m_accessionNumber));
    return result;
}

// Date, time, physician, study ID and accession number do not influence the result.
bool WvfStudyMod::check(const bool& invent)
{
    // A DICOM UID has at most 64 characters, so 100 bytes hold it with its terminating NUL.
    char uid[100];
    // The prefix ends in 2 here and in 3 in the series module, which keeps generated study and
    // series UIDs in separate number ranges.
    dcmGenerateUniqueIdentifier(uid, "1.2.276.0.7230010.3.1.2");
    return WvfUtils::checkAndInventType1Attrib(m_studyInstanceUID, invent, uid, m_studyInstanceUIDSet).good();
}

bool WvfStudyMod::getStudyInstanceUID(OFString& value)
{
    return wvfGetValue(m_studyInstanceUID, m_studyInstanceUIDSet, value);
}

// Goes through the same element and flag that check tests.
OFCondition WvfStudyMod::setStudyInstanceUID(const OFString& value)
{
    return wvfSetValue(m_studyInstanceUID, m_studyInstanceUIDSet, value);
}

bool WvfStudyMod::getStudyDate(OFString& value)
{
    return wvfGetValue(m_studyDate, m_studyDateSet, value);
}

OFCondition WvfStudyMod::setStudyDate(const OFString& value)
{
    return wvfSetValue(m_studyDate, m_studyDateSet, value);
}

bool WvfStudyMod::getStudyTime(OFString& value)
{
    return wvfGetValue(m_studyTime, m_studyTimeSet, value);
}

OFCondition WvfStudyMod::setStudyTime(const OFString& value)
{
    return wvfSetValue(m_studyTime, m_studyTimeSet, value);
}

bool WvfStudyMod::getReferringPhysicianName(OFString& value)
{
    return wvfGetValue(m_referringPhysicianName, m_referringPhysicianNameSet, value);
}

OFCondition WvfStudyMod::setReferringPhysicianName(const OFString& value)
{
    return wvfSetValue(m_referringPhysicianName, m_referringPhysicianNameSet, value);
}

bool WvfStudyMod::getStudyID(OFString& value)
{
    return wvfGetValue(m_studyID, m_studyIDSet, value);
}

OFCondition WvfStudyMod::setStudyID(const OFString& value)
{
    return wvfSetValue(m_studyID, m_studyIDSet, value);
}

bool WvfStudyMod::getAccessionNumber(OFString& value)
{
    return wvfGetValue(m_accessionNumber, m_accessionNumberSet, value);
}

OFCondition WvfStudyMod::setAccessionNumber(const OFString& value)
{
    return wvfSetValue(m_accessionNumber, m_accessionNumberSet, value);
}
