// Attribute macros of the waveform library: one coded entry, and the institution data of an object.
#pragma once

#include "dcmwave/libsrc/wvfutils.h"

// Code Sequence Macro, DICOM PS3.3 table 8.8-1 (basic code attributes).
class CodeSequenceMacro
{
public:
    CodeSequenceMacro();
    CodeSequenceMacro(const CodeSequenceMacro& other);
    virtual ~CodeSequenceMacro();
    CodeSequenceMacro& operator=(const CodeSequenceMacro& other);

    void clear();
    OFCondition read(DcmItem* item);
    OFCondition write(DcmItem* item);
    bool check(const bool& invent);

    OFCondition setCodeValue(const OFString& value);
    OFCondition setCodingSchemeDesignator(const OFString& value);
    OFCondition setCodingSchemeVersion(const OFString& value);
    OFCondition setCodeMeaning(const OFString& value);
    // True when the value is set; the text is then its value, else empty.
    bool getCodeValue(OFString& value);
    bool getCodeMeaning(OFString& value);

private:
    DcmShortString m_codeValue;
    bool m_codeValueSet;
    DcmShortString m_codingSchemeDesignator;
    bool m_codingSchemeDesignatorSet;
    DcmShortString m_codingSchemeVersion;
    bool m_codingSchemeVersionSet;
    DcmLongString m_codeMeaning;
    bool m_codeMeaningSet;
};

// Person Identification Macro, DICOM PS3.3 table 10-1; here it carries the institution of the object.
class PersonIdentificationMacro
{
public:
    PersonIdentificationMacro();
    ~PersonIdentificationMacro();

    OFCondition setInstitutionName(const OFString& value);
    OFCondition write(DcmItem* item) const;

private:
    OFList<CodeSequenceMacro> m_personIdentificationCodes;
    DcmShortText m_personAddress;
    bool m_personAddressSet;
    DcmLongString m_personTelephoneNumbers;
    bool m_personTelephoneNumbersSet;
    DcmLongString m_institutionName;
    bool m_institutionNameSet;
    DcmShortText m_institutionAddress;
    bool m_institutionAddressSet;
    CodeSequenceMacro m_institutionCode;
    bool m_institutionCodeSet;
};
