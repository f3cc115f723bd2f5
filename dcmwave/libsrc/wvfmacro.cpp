// Attribute macros of the waveform library: one coded entry, and the institution data of an object.
#include "dcmwave/libsrc/wvfmacro.h"

// Holds DICOM attributes in memory as pairs of an element and a Set flag, and moves them into
// dataset items. The setters go through putFlagged(), which raises the flag only after the value
// has been stored; write() then emits the elements whose flag is true. A coded entry can also be
// read, checked and cleared. PersonIdentificationMacro::write() nests coded entries by creating
// sequence items and letting a CodeSequenceMacro fill each one. Value and flag have to change
// together, or write() would drop a stored value or emit an emptied one.
CodeSequenceMacro::CodeSequenceMacro()
    : m_codeValue(DCM_CodeValue), m_codeValueSet(false), m_codingSchemeDesignator(DCM_CodingSchemeDesignator),
      m_codingSchemeDesignatorSet(false), m_codingSchemeVersion(DCM_CodingSchemeVersion),
      m_codingSchemeVersionSet(false), m_codeMeaning(DCM_CodeMeaning), m_codeMeaningSet(false)
{
}

// The flags are copied with the elements, so a copy writes the same attributes as its source.
// PersonIdentificationMacro::write() depends on this when it writes through local copies.
CodeSequenceMacro::CodeSequenceMacro(const CodeSequenceMacro& other)
    : m_codeValue(other.m_codeValue), m_codeValueSet(other.m_codeValueSet),
      m_codingSchemeDesignator(other.m_codingSchemeDesignator),
      m_codingSchemeDesignatorSet(other.m_codingSchemeDesignatorSet),
      m_codingSchemeVersion(other.m_codingSchemeVersion),
      m_codingSchemeVersionSet(other.m_codingSchemeVersionSet), m_codeMeaning(other.m_codeMeaning),
      m_codeMeaningSet(other.m_codeMeaningSet)
{
}

CodeSequenceMacro::~CodeSequenceMacro() {}

CodeSequenceMacro& CodeSequenceMacro::operator=(const CodeSequenceMacro& other)
{
    // Each flag follows its element, so an attribute that is unset in the source becomes unset
    // here too, even if it had a value before.
    if (this != &other)
    {
        m_codeValue = other.m_codeValue;
        m_codeValueSet = other.m_codeValueSet;
        m_codingSchemeDesignator = other.m_codingSchemeDesignator;
        m_codingSchemeDesignatorSet = other.m_codingSchemeDesignatorSet;
        m_codingSchemeVersion = other.m_codingSchemeVersion;
        m_codingSchemeVersionSet = other.m_codingSchemeVersionSet;
        m_codeMeaning = other.m_codeMeaning;
        m_codeMeaningSet = other.m_codeMeaningSet;
    }
    return *this;
}

void CodeSequenceMacro::clear()
{
    m_codeValue.clear();
    m_codingSchemeDesignator.clear();
    m_codingSchemeVersion.clear();
    m_codeMeaning.clear();
    // If the flags stayed true, write() would still add the four emptied elements.
    m_codeValueSet = m_codingSchemeDesignatorSet = m_codingSchemeVersionSet = m_codeMeaningSet = false;
}

// A null item is the only failure returned. The results of the four lookups are not passed on, so
// a caller that needs a complete entry has to call check() afterwards.
OFCondition CodeSequenceMacro::read(DcmItem* item)
{
    if (item == NULL)
        return makeWvfError("Nullpointer Exception");
    WvfUtils::getAndCheckElementFromDataset(item, m_codeValue, m_codeValueSet, "1", "1");
    WvfUtils::getAndCheckElementFromDataset(item, m_codingSchemeDesignator, m_codingSchemeDesignatorSet, "1",
                                            "1");
    // Type 1C is DICOM's conditional requirement, so the version may be missing, while type 1
    // makes the other three mandatory.
    WvfUtils::getAndCheckElementFromDataset(item, m_codingSchemeVersion, m_codingSchemeVersionSet, "1", "1C");
    WvfUtils::getAndCheckElementFromDataset(item, m_codeMeaning, m_codeMeaningSet, "1", "1");
    return EC_Normal;
}

// An entry with no flag set leaves the item unchanged and returns EC_Normal. Completeness is not
// tested here; that is the task of check().
OFCondition CodeSequenceMacro::write(DcmItem* item)
{
    if (item == NULL)
        return EC_IllegalCall;
    OFCondition result = EC_Normal;
    // The item is given a heap copy, so the member stays with this object. The same result
    // variable goes through each call and carries the outcome back.
    if (m_codeValueSet)
        WvfUtils::addElementToDataset(result, item, new DcmShortString(m_codeValue));
    if (m_codingSchemeDesignatorSet)
        WvfUtils::addElementToDataset(result, item, new DcmShortString(m_codingSchemeDesignator));
    if (m_codingSchemeVersionSet)
        WvfUtils::addElementToDataset(result, item, new DcmShortString(m_codingSchemeVersion));
    if (m_codeMeaningSet)
        WvfUtils::addElementToDataset(result, item, new DcmLongString(m_codeMeaning));
    return result;
}

// Stops at the first attribute that fails, so the ones after it are then neither tested nor
// invented.
bool CodeSequenceMacro::check(const bool& invent)
{
    if (WvfUtils::checkAndInventType1Attrib(m_codeValue, invent, "", m_codeValueSet).bad())
        return false;
    if (WvfUtils::checkAndInventType1Attrib(m_codingSchemeDesignator, invent, "", m_codingSchemeDesignatorSet)
            .bad())
        return false;
    // The version is only tested: invent is not passed on, unlike for the three type 1 attributes.
    if (!WvfUtils::checkElementValue(m_codingSchemeVersion, "1", "1C", m_codingSchemeVersionSet))
        return false;
    return WvfUtils::checkAndInventType1Attrib(m_codeMeaning, invent, "", m_codeMeaningSet).good();
}

// Common path for the setters of both classes. When the put fails, the flag keeps its former
// state: false stays false, and a true from an earlier call stays true.
static OFCondition putFlagged(DcmElement& element, bool& flag, const OFString& value)
{
    OFCondition cond = WvfUtils::putSingleValue(element, value);
    if (cond.good())
        flag = true;
    return cond;
}

OFCondition CodeSequenceMacro::setCodeValue(const OFString& value)
{
    return putFlagged(m_codeValue, m_codeValueSet, value);
}

OFCondition CodeSequenceMacro::setCodingSchemeDesignator(const OFString& value)
{
    return putFlagged(m_codingSchemeDesignator, m_codingSchemeDesignatorSet, value);
}

OFCondition CodeSequenceMacro::setCodingSchemeVersion(const OFString& value)
{
    return putFlagged(m_codingSchemeVersion, m_codingSchemeVersionSet, value);
}

OFCondition CodeSequenceMacro::setCodeMeaning(const OFString& value)
{
    return putFlagged(m_codeMeaning, m_codeMeaningSet, value);
}

bool CodeSequenceMacro::getCodeValue(OFString& value)
{
    // The element is read only when flagged; otherwise an empty string replaces whatever the
    // caller had in value.
    value = m_codeValueSet ? WvfUtils::getStringValueFromElement(m_codeValue) : OFString();
    return m_codeValueSet;
}

bool CodeSequenceMacro::getCodeMeaning(OFString& value)
{
    value = m_codeMeaningSet ? WvfUtils::getStringValueFromElement(m_codeMeaning) : OFString();
    return m_codeMeaningSet;
}

// Each element gets its tag here, and write() inserts copies of these elements, so this tag
// decides where a value lands in the dataset. With all flags false and no codes listed, a new
// object writes nothing.
PersonIdentificationMacro::PersonIdentificationMacro()
    : m_personAddress(DCM_PersonAddress), m_personAddressSet(false),
      m_personTelephoneNumbers(DCM_PersonTelephoneNumbers), m_personTelephoneNumbersSet(false),
      m_institutionName(DCM_InstitutionName), m_institutionNameSet(false),
      m_institutionAddress(DCM_InstitutionAddress), m_institutionAddressSet(false),
      m_institutionCodeSet(false)
{
}

PersonIdentificationMacro::~PersonIdentificationMacro() {}

OFCondition PersonIdentificationMacro::setInstitutionName(const OFString& value)
{
    return putFlagged(m_institutionName, m_institutionNameSet, value);
}

// Writes the person codes, then the flagged plain attributes, then the institution code. Nothing
// is rolled back on failure, so items filled before it remain in the dataset.
OFCondition PersonIdentificationMacro::write(DcmItem* item) const
{
    if (item == NULL)
        return EC_IllegalCall;
    OFCondition result = EC_Normal;
    const signed long count = OFstatic_cast(signed long, m_personIdentificationCodes.size());
    // An empty list must not get past this test: count - 1 would be -1, which DCMTK takes as a
    // request for the last item.
    if (count > 0)
    {
        DcmItem* codeItem = NULL;
        // Asking for the last index makes DCMTK create the items before it as well. With 3 codes,
        // index 2 yields items 0, 1 and 2, and the loop below then finds each by its number.
        result = item->findOrCreateSequenceItem(DCM_PersonIdentificationCodeSequence, codeItem, count - 1);
        if (result.bad())
        {
            DCMWAVE_DEBUG("PersonIdentificationMacro: Unable to create 'Person Identification Sequence' or "
                          "corresponding items");
            return result;
        }
        signed long i = 0;
        for (OFListConstIterator(CodeSequenceMacro) it = m_personIdentificationCodes.begin();
             it != m_personIdentificationCodes.end(); ++it, ++i)
        {
            result = item->findAndGetSequenceItem(DCM_PersonIdentificationCodeSequence, codeItem, i);
            if (result.bad())
            {
                DCMWAVE_DEBUG(
                    "PersonIdentificationMacro: Unable write item to 'Person Identification Sequence'");
                return result;
            }
            // CodeSequenceMacro::write() is not const, but the list is const in this method, so a
            // local copy does the writing.
            CodeSequenceMacro code(*it);
            result = code.write(codeItem);
            if (result.bad())
            {
                DCMWAVE_DEBUG(
                    "PersonIdentificationMacro: Unable to write item to 'Person Identification Sequence'");
                return result;
            }
        }
    }
    if (m_personAddressSet)
        WvfUtils::addElementToDataset(result, item, new DcmShortText(m_personAddress));
    if (m_personTelephoneNumbersSet)
        WvfUtils::addElementToDataset(result, item, new DcmLongString(m_personTelephoneNumbers));
    if (m_institutionNameSet)
        WvfUtils::addElementToDataset(result, item, new DcmLongString(m_institutionName));
    if (m_institutionAddressSet)
        WvfUtils::addElementToDataset(result, item, new DcmShortText(m_institutionAddress));
    // The lookup below overwrites result, so an earlier failure has to skip this block or a later
    // success would hide it.
    if (m_institutionCodeSet && result.good())
    {
        DcmItem* codeItem = NULL;
        result = item->findOrCreateSequenceItem(DCM_InstitutionCodeSequence, codeItem, 0);
        if (result.good())
        {
            CodeSequenceMacro code(m_institutionCode);
            result = code.write(codeItem);
        }
        if (result.bad())
        {
            DCMWAVE_DEBUG("PersonIdentificationMacro: Unable to write 'Institution Code Sequence'");
        }
    }
    return result;
}
