// Patient module of a waveform object.
#pragma once

#include "dcmwave/libsrc/wvfutils.h"

// Patient Module, DICOM PS3.3 C.7.1.1.
class WvfPatientMod
{
public:
    WvfPatientMod();

    OFCondition read(DcmItem* item);
    OFCondition write(DcmItem* item) const;
    bool check(const bool& invent);

    bool getPatientName(OFString& value);
    OFCondition setPatientName(const OFString& value);
    bool getPatientID(OFString& value);
    OFCondition setPatientID(const OFString& value);
    bool getPatientBirthDate(OFString& value);
    OFCondition setPatientBirthDate(const OFString& value);
    bool getPatientSex(OFString& value);
    OFCondition setPatientSex(const OFString& value);
    bool getResponsiblePerson(OFString& value);
    OFCondition setResponsiblePerson(const OFString& value);
    bool getResponsiblePersonRole(OFString& value);
    OFCondition setResponsiblePersonRole(const OFString& value);

private:
    DcmPersonName m_patientName;
    bool m_patientNameSet;
    DcmLongString m_patientID;
    bool m_patientIDSet;
    DcmDate m_patientBirthDate;
    bool m_patientBirthDateSet;
    DcmCodeString m_patientSex;
    bool m_patientSexSet;
    DcmPersonName m_responsiblePerson;
    bool m_responsiblePersonSet;
    DcmCodeString m_responsiblePersonRole;
    bool m_responsiblePersonRoleSet;
};

// Shared by the module accessors: the first value, normalised, and the value-set flag.
inline bool wvfGetValue(DcmElement& element, bool flag, OFString& value)
{
    value = WvfUtils::getStringValueFromElement(element);
    return flag;
}

// Shared by the module setters: one value, the flag raised when the put succeeds.
inline OFCondition wvfSetValue(DcmElement& element, bool& flag, const OFString& value)
{
    OFCondition cond = WvfUtils::putSingleValue(element, value);
    if (cond.good())
        flag = true;
    return cond;
}

// Shared by the module readers: copies the attribute when the item has it, else logs its absence.
void wvfReadAttribute(DcmItem* item, DcmElement& element, bool& flag, const char* module, const char* name);
