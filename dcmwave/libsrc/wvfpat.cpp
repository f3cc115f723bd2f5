// Patient module of a waveform object.
#include "dcmwave/libsrc/wvfpat.h"

// Moves the patient attributes of a waveform object between a dataset item and members that pair
// each DICOM element with a Set flag. Reading raises the flag when the attribute is found and
// otherwise only logs its absence; the setters raise it after a successful put. The getters return
// the flag beside the text. Writing does not consult the flags: five elements are added
// unconditionally, and the role only when the responsible person has content.
void wvfReadAttribute(DcmItem* item, DcmElement& element, bool& flag, const char* module, const char* name)
{
    if (WvfUtils::getElementFromDataset(item, element).good())
        flag = true;
    else
    {
        DCMWAVE_DEBUG(module << ": Attribute '" << name << "' not found in DICOM data");
    }
}

WvfPatientMod::WvfPatientMod()
    : m_patientName(DCM_PatientName), m_patientNameSet(false), m_patientID(DCM_PatientID),
      m_patientIDSet(false), m_patientBirthDate(DCM_PatientBirthDate), m_patientBirthDateSet(false),
      m_patientSex(DCM_PatientSex), m_patientSexSet(false), m_responsiblePerson(DCM_ResponsiblePerson),
      m_responsiblePersonSet(false), m_responsiblePersonRole(DCM_ResponsiblePersonRole),
      m_responsiblePersonRoleSet(false)
{
}

// A null item is the only error. A missing attribute does not stop the read and leaves its flag as
// it was, so callers learn of it through the getters.
OFCondition WvfPatientMod::read(DcmItem* item)
{
    if (item == NULL)
        return EC_IllegalParameter;
    DCMWAVE_DEBUG("WvfPatientMod: Reading Patient Module");
    const char* module = "WvfPatientMod";
    wvfReadAttribute(item, m_patientName, m_patientNameSet, module, "Patient's Name");
    wvfReadAttribute(item, m_patientID, m_patientIDSet, module, "Patient ID");
    wvfReadAttribute(item, m_patientBirthDate, m_patientBirthDateSet, module, "Patient's Birth Date");
    wvfReadAttribute(item, m_patientSex, m_patientSexSet, module, "Patient's Sex");
    wvfReadAttribute(item, m_responsiblePerson, m_responsiblePersonSet, module, "Responsible Person Name");
    wvfReadAttribute(item, m_responsiblePersonRole, m_responsiblePersonRoleSet, module,
                     "Responsible Person Role");
    return EC_Normal;
}

OFCondition WvfPatientMod::write(DcmItem* item) const
{
    DCMWAVE_DEBUG("WvfPatientMod: Writing Patient Module information");
    if (item == NULL)
        return EC_IllegalParameter;
    // Name, ID, birth date and sex are type 2 in DICOM: they must be present but may be empty, so
    // they are added even when never set.
    OFCondition result = EC_Normal;
    WvfUtils::addElementToDataset(result, item, new DcmPersonName(m_patientName));
    WvfUtils::addElementToDataset(result, item, new DcmLongString(m_patientID));
    WvfUtils::addElementToDataset(result, item, new DcmDate(m_patientBirthDate));
    WvfUtils::addElementToDataset(result, item, new DcmCodeString(m_patientSex));
    WvfUtils::addElementToDataset(result, item, new DcmPersonName(m_responsiblePerson));
    // Responsible Person Role is type 1C, required only with a Responsible Person that has a value
    // (DICOM PS3.3 C.7.1.1): written alone or empty it would make the object invalid.
    if (m_responsiblePerson.getLengthField() != 0)
        WvfUtils::addElementToDataset(result, item, new DcmCodeString(m_responsiblePersonRole));
    return result;
}

bool WvfPatientMod::check(const bool&)
{
    return true;
}

// The text is fetched whatever the flag says, so the returned bool is what tells an unset name
// from an empty one.
bool WvfPatientMod::getPatientName(OFString& value)
{
    return wvfGetValue(m_patientName, m_patientNameSet, value);
}

OFCondition WvfPatientMod::setPatientName(const OFString& value)
{
    return wvfSetValue(m_patientName, m_patientNameSet, value);
}

bool WvfPatientMod::getPatientID(OFString& value)
{
    return wvfGetValue(m_patientID, m_patientIDSet, value);
}

OFCondition WvfPatientMod::setPatientID(const OFString& value)
{
    return wvfSetValue(m_patientID, m_patientIDSet, value);
}

bool WvfPatientMod::getPatientBirthDate(OFString& value)
{
    return wvfGetValue(m_patientBirthDate, m_patientBirthDateSet, value);
}

// DICOM dates have the form YYYYMMDD, for example 19700131. This setter hands the text on without
// testing the form itself.
OFCondition WvfPatientMod::setPatientBirthDate(const OFString& value)
{
    return wvfSetValue(m_patientBirthDate, m_patientBirthDateSet, value);
}

bool WvfPatientMod::getPatientSex(OFString& value)
{
    return wvfGetValue(m_patientSex, m_patientSexSet, value);
}

OFCondition WvfPatientMod::setPatientSex(const OFString& value)
{
    return wvfSetValue(m_patientSex, m_patientSexSet, value);
}

bool WvfPatientMod::getResponsiblePerson(OFString& value)
{
    return wvfGetValue(m_responsiblePerson, m_responsiblePersonSet, value);
}

// A non-empty person is also what lets write() emit the role. The two setters can be called in
// either order, because the test is made at write time.
OFCondition WvfPatientMod::setResponsiblePerson(const OFString& value)
{
    return wvfSetValue(m_responsiblePerson, m_responsiblePersonSet, value);
}

bool WvfPatientMod::getResponsiblePersonRole(OFString& value)
{
    return wvfGetValue(m_responsiblePersonRole, m_responsiblePersonRoleSet, value);
}

// Success means only that the role is stored: write() leaves it out while the responsible person
// is empty, though the getter still reports it.
OFCondition WvfPatientMod::setResponsiblePersonRole(const OFString& value)
{
    return wvfSetValue(m_responsiblePersonRole, m_responsiblePersonRoleSet, value);
}
