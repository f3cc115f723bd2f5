// Shared helpers of the waveform library: logger, own error conditions, element access and texts.
#include "dcmwave/libsrc/wvfutils.h"

#include "platform/TextEncoding.h"

#include <dcmtk/dcmdata/dcswap.h>
#include <dcmtk/ofstd/ofvector.h>

#include <cstring>
#include <string>
#include <typeinfo>

// Moves values between DICOM items and typed DCMTK elements, checks them against multiplicity and
// type rules, and brings texts to UTF-8. Reading runs from getAndCheckElementFromDataset through
// getElementFromDataset, which copies, decodes or converts what it finds, to checkElementValue,
// which logs and reports violations. Writing runs through addElementToDataset, which carries one
// condition along a row of inserts. The character set functions share the forEachText walk and so
// look at the same kinds of element. Apart from the logger, the helpers keep no state of their own
// between calls.
OFLogger DCM_dcmwaveLogger = OFLog::getLogger("dcmtk.dcmwave");

// Its code is 23, one above the 22 that makeWvfError uses, so callers can tell truncation from the
// general errors by comparing conditions.
makeOFConditionConst(WVF_EC_TruncatedWaveformData, OFM_dcmwave, WVF_EC_CODE + 1, OF_error,
                     "WvfMplxGroup: Cannot read Multiplex Group, 'Waveform Data' is truncated");

OFCondition makeWvfError(const char* text)
{
    return OFCondition(OFM_dcmwave, WVF_EC_CODE, OF_error, text);
}

OFCondition makeWvfError(const OFString& text)
{
    // The condition keeps its own copy of the text, so the string may go away after the call.
    return makeWvfError(text.c_str());
}

OFString WvfUtils::tagName(const DcmTagKey& tag)
{
    // Building a DcmTag from the bare key allows the name lookup in the data dictionary.
    DcmTag t(tag);
    return OFString(t.getTagName());
}

// Takes ownership of element in every case: it ends up in the item or is deleted. result is both
// input and output, so a failure passed in prevents the insert and stays as it is.
OFCondition WvfUtils::addElementToDataset(OFCondition& result, DcmItem* item, DcmElement* element)
{
    // Fetched before anything else because the element may already be deleted when the log line is
    // written.
    OFString name = element != NULL ? tagName(element->getTag()) : OFString("(none)");
    if (result.good())
    {
        if (element == NULL)
            result = EC_MemoryExhausted;
        else if (item == NULL)
            result = EC_IllegalParameter;
        else
        {
            // An element with the same tag already in the item is replaced. If the insert fails,
            // ownership stays here and the delete below frees the element.
            result = item->insert(element, OFTrue /*replaceOld*/);
            if (result.good())
                element = NULL; // the item owns it now
        }
    }
    delete element;
    if (result.bad())
    {
        DCMWAVE_DEBUG("WvfUtils: Unable to insert attribute " << name << " into DICOM item");
    }
    return result;
}

// Makes sure a required attribute has a value, inventing one if allowed. On success flag is true;
// on each failure it is false, so that a later write leaves the attribute out.
OFCondition WvfUtils::checkAndInventType1Attrib(DcmElement& element, const bool& invent,
                                                const OFString& value, bool& flag)
{
    // The flag alone is not enough: an attribute that is present but empty also counts as missing
    // for type 1.
    if (flag && element.getLength() != 0)
        return EC_Normal;
    if (!invent)
    {
        DCMWAVE_DEBUG("WvfUtils: Missing type 1 attribute value for attribute " << tagName(element.getTag()));
        flag = false;
        return EC_IllegalParameter;
    }
    // An empty substitute would leave the type 1 rule broken, so it is refused instead of stored.
    if (value.empty())
    {
        DCMWAVE_DEBUG("WvfUtils: Unable to invent 1 attribute value for attribute "
                      << tagName(element.getTag()));
        flag = false;
        return EC_IllegalParameter;
    }
    OFCondition cond = element.putOFStringArray(value);
    if (cond.bad())
    {
        DCMWAVE_DEBUG("WvfUtils: Error inventing missing type 1 attribute value for attribute "
                      << tagName(element.getTag()) << ": " << cond.text());
        flag = false;
        return EC_IllegalParameter;
    }
    DCMWAVE_DEBUG("WvfUtils: Inserted missing type 1 attribute value for attribute "
                  << tagName(element.getTag()) << ": " << value);
    flag = true;
    return EC_Normal;
}

// Returns true if no rule is broken. Types 1 and 2 must be present, types 1 and 1C must not be
// empty when present, and the count is compared only for non-empty values. Multiplicities other
// than "1", "2" and "2-2n" are not tested.
bool WvfUtils::checkElementValue(DcmElement& element, const OFString& vm, const OFString& type,
                                 const bool& present)
{
    unsigned long count = 0;
    unsigned long length = 0;
    OFString label;
    if (element.ident() == EVR_SQ)
    {
        count = OFstatic_cast(DcmSequenceOfItems&, element).card();
        // For a sequence the number of items stands in for the length, so one without items counts
        // as empty.
        length = count;
        label = " #items";
    }
    else
    {
        count = element.getVM();
        length = element.getLength();
        label = " VM";
    }
    OFString suffix;
    // A missing attribute is reported as absent and gets no further test, so the count of an
    // unfilled element never matters for types 1 and 2.
    if ((type == "1" || type == "2") && !present)
        suffix = " absent (type " + type + ")";
    else if (length != 0 && count != 0)
    {
        if (vm == "1" && count != 1)
            suffix = label + " != 1";
        else if (vm == "2" && count != 2)
            suffix = label + " != 2";
        else if (vm == "2-2n" && (count % 2) != 0)
            suffix = label + " != 2-2n";
    }
    else if ((type == "1" || type == "1C") && present)
        suffix = " empty (type " + type + ")";
    if (suffix.empty())
        return true;
    DCMWAVE_DEBUG(tagName(element.getTag()) << suffix);
    return false;
}

// Delivers only the first value, stripped of padding. On any failure, a null item included, value
// is emptied so that no old text survives in it.
OFCondition WvfUtils::getAndCheckStringValueFromDataset(DcmItem* item, const DcmTagKey& tag, OFString& value,
                                                        const OFString& vm, const OFString& type)
{
    OFCondition result = EC_IllegalParameter;
    if (item != NULL)
    {
        DcmElement* found = NULL;
        result = item->findAndGetElement(tag, found, OFFalse /*searchIntoSub*/);
        if (result.good())
        {
            if (found == NULL)
                result = EC_CorruptedData;
            else if (checkElementValue(*found, vm, type, true))
                result = found->getOFString(value, 0, OFTrue);
            else
                result = EC_CorruptedData;
        }
        else if (type == "1" || type == "2")
        {
            DCMWAVE_DEBUG(tagName(tag) << " absent (type " << type << ")");
        }
    }
    if (result.bad())
        value.clear();
    return result;
}

OFCondition WvfUtils::getAndCheckElementFromDataset(DcmItem* item, DcmElement& element, bool& found,
                                                    const OFString& vm, const OFString& type)
{
    // found tells whether a value could be taken over, not whether it is valid: two values where
    // one is allowed give an error with found still true. An absent type 3 attribute gives
    // EC_Normal with found false.
    found = getElementFromDataset(item, element).good();
    return checkElementValue(element, vm, type, found) ? EC_Normal : EC_IllegalParameter;
}

namespace
{

// Little-endian binary values of the element's VR from raw bytes.
template <typename T> bool rawToArray(const Uint8* bytes, unsigned long length, OFVector<T>& out)
{
    // A length that is no multiple of the value size cannot be split: 6 bytes give three 16-bit
    // values, 5 bytes are rejected.
    if (length % sizeof(T) != 0)
        return false;
    out.resize(length / sizeof(T));
    if (length > 0)
    {
        memcpy(&out[0], bytes, length);
        // The bytes are taken as little-endian, so they are swapped only on a big-endian machine.
        swapIfNecessary(gLocalByteOrder, EBO_LittleEndian, &out[0], OFstatic_cast(Uint32, length), sizeof(T));
    }
    return true;
}

} // namespace

// Picks the decoding by the target element, not by the source, whose VR says nothing about the
// content. On any failure the target is cleared and EC_InvalidVR returned.
OFCondition WvfUtils::decodeUnknownValue(DcmElement& found, DcmElement& element)
{
    Uint8* bytes = NULL;
    const unsigned long length = found.getLength();
    // An empty value has no bytes to fetch, so a null pointer is an error only when the length is
    // above zero.
    if (length > 0 && (found.getUint8Array(bytes).bad() || bytes == NULL))
        return EC_InvalidVR;
    // Starts as a failure, so an unsupported VR or a length that does not fit falls through to the
    // error exit without extra code.
    OFCondition cond = EC_InvalidVR;
    if (dynamic_cast<DcmByteString*>(&element) != NULL)
    {
        // The length is passed explicitly because the raw bytes are not NUL-terminated.
        OFString text(length > 0 ? OFreinterpret_cast(const char*, bytes) : "", length);
        // Padding of the encoded text: a trailing blank or NUL.
        while (!text.empty() && (text[text.size() - 1] == ' ' || text[text.size() - 1] == '\0'))
            text.erase(text.size() - 1);
        cond = element.putOFStringArray(text);
    }
    else
    {
        switch (element.getVR())
        {
        case EVR_US:
        {
            OFVector<Uint16> v;
            // An empty vector has no first element to point to, hence the null pointer with a
            // count of 0; the other numeric cases do the same.
            if (rawToArray(bytes, length, v))
                cond =
                    element.putUint16Array(v.empty() ? NULL : &v[0], OFstatic_cast(unsigned long, v.size()));
            break;
        }
        case EVR_SS:
        {
            OFVector<Sint16> v;
            if (rawToArray(bytes, length, v))
                cond =
                    element.putSint16Array(v.empty() ? NULL : &v[0], OFstatic_cast(unsigned long, v.size()));
            break;
        }
        case EVR_UL:
        {
            OFVector<Uint32> v;
            if (rawToArray(bytes, length, v))
                cond =
                    element.putUint32Array(v.empty() ? NULL : &v[0], OFstatic_cast(unsigned long, v.size()));
            break;
        }
        case EVR_SL:
        {
            OFVector<Sint32> v;
            if (rawToArray(bytes, length, v))
                cond =
                    element.putSint32Array(v.empty() ? NULL : &v[0], OFstatic_cast(unsigned long, v.size()));
            break;
        }
        case EVR_FL:
        {
            OFVector<Float32> v;
            if (rawToArray(bytes, length, v))
                cond =
                    element.putFloat32Array(v.empty() ? NULL : &v[0], OFstatic_cast(unsigned long, v.size()));
            break;
        }
        case EVR_FD:
        {
            OFVector<Float64> v;
            if (rawToArray(bytes, length, v))
                cond =
                    element.putFloat64Array(v.empty() ? NULL : &v[0], OFstatic_cast(unsigned long, v.size()));
            break;
        }
        case EVR_OB:
        // Plain bytes have no order to correct and go over unchanged.
        case EVR_UN:
            cond = element.putUint8Array(bytes, length);
            break;
        case EVR_OW:
        {
            // OW data are 16-bit words, so they need the same byte order handling as US.
            OFVector<Uint16> v;
            if (rawToArray(bytes, length, v))
                cond =
                    element.putUint16Array(v.empty() ? NULL : &v[0], OFstatic_cast(unsigned long, v.size()));
            break;
        }
        default:
            break;
        }
    }
    if (cond.bad())
    {
        element.clear();
        return EC_InvalidVR;
    }
    return EC_Normal;
}

// Looks only at the top level of the item. A lookup failure is returned unchanged, while a value
// that cannot be converted gives EC_InvalidVR.
OFCondition WvfUtils::getElementFromDataset(DcmItem* item, DcmElement& element)
{
    if (item == NULL)
        return EC_IllegalParameter;
    DcmElement* found = NULL;
    OFCondition cond = item->findAndGetElement(element.getTag(), found, OFFalse /*searchIntoSub*/);
    if (cond.bad())
        return cond;
    // Copying an element onto itself is ruled out, in case the caller passes one that lives in
    // this very item.
    if (found == NULL || found == &element)
        return EC_CorruptedData;
    // Compares the exact runtime classes, because copyFrom works only between elements of the same
    // class.
    if (typeid(*found) == typeid(element))
    {
        // Same class: OB and OW share one, so the VR found travels with the value.
        if (found->getVR() != element.getVR())
            element.setVR(found->getVR());
        return element.copyFrom(*found);
    }
    // A value stored under another VR (a wrong VR in the file) is taken over through its text form;
    // what cannot be converted counts as not found.
    if (found->ident() == EVR_SQ || found->ident() == EVR_item)
        return EC_InvalidVR;
    // UN (a writer that did not know the tag) holds the value's own bytes; their hex text would be
    // read as a different number, so the bytes are decoded by the VR the dictionary gives.
    if (found->getVR() == EVR_UN)
        return decodeUnknownValue(*found, element);
    // All values travel, joined by backslashes: a US element holding 7 and 9 becomes "7\9", which
    // putOFStringArray splits again.
    OFString text;
    cond = found->getOFStringArray(text, OFFalse);
    if (cond.good())
        cond = element.putOFStringArray(text);
    if (cond.bad())
    {
        // Removes whatever the failed conversion may have left, so the element does not look
        // filled.
        element.clear();
        return EC_InvalidVR;
    }
    return EC_Normal;
}

// Gives the first value without padding, and an empty text for an error as well as for an empty
// value.
OFString WvfUtils::getStringValueFromElement(DcmElement& element)
{
    OFString value;
    if (element.getOFString(value, 0, OFTrue).bad())
        value.clear();
    return value;
}

// A result of 0 can mean a real zero or a value that is missing or not readable as a number;
// callers that care must test presence first.
double WvfUtils::getFloat64Value(DcmElement& element)
{
    Float64 value = 0;
    if (element.getFloat64(value, 0).bad())
        return 0;
    return value;
}

// pos counts from 0; a position past the last value gives 0 like any other failure.
Uint16 WvfUtils::getUint16Value(DcmElement& element, const unsigned long& pos)
{
    Uint16 value = 0;
    if (element.getUint16(value, pos).bad())
        return 0;
    return value;
}

OFString WvfUtils::doubleToString(const double& value)
{
    char buffer[1000];
    // OFStandard::ftoa does not follow the locale, so the decimal separator is a point, as DICOM
    // requires.
    OFStandard::ftoa(buffer, sizeof(buffer), value, 0, 0, -1);
    return OFString(buffer);
}

OFString WvfUtils::doubleListToString(const OFList<double>& values)
{
    OFString text;
    for (OFListConstIterator(double) it = values.begin(); it != values.end(); ++it)
    {
        text += doubleToString(*it);
        // Backslash is DICOM's value separator. The list 1.5, 2 first gives "1.5\2\", and the last
        // character is removed after the loop; an empty list has nothing to remove.
        text += "\\";
    }
    if (!text.empty())
        text.erase(text.length() - 1);
    return text;
}

OFString WvfUtils::getCurrentDate()
{
    OFString value;
    DcmDate::getCurrentDate(value);
    return value;
}

OFString WvfUtils::getCurrentTime()
{
    OFString value;
    // With seconds but without a fraction, so the form is HHMMSS.
    DcmTime::getCurrentTime(value, OFTrue, OFFalse);
    return value;
}

OFString WvfUtils::getCurrentDateTime()
{
    OFString value;
    // Seconds are included; the fraction and the time zone offset are not.
    DcmDateTime::getCurrentDateTime(value, OFTrue, OFFalse, OFFalse);
    return value;
}

// The position in the table is the enum value, so WVF_SI_SS, which is 4, yields "SS". Both this
// table and the next must change together with their enums and with the bound 5 in the loops and
// range tests.
static const char* const sampleInterpretationTexts[] = {"SB", "UB", "MB", "AB", "SS", "US"};
static const char* const temporalRangeTypeTexts[] = {"POINT",        "MULTIPOINT", "SEGMENT",
                                                     "MULTISEGMENT", "BEGIN",      "END"};

OFString WvfUtils::sampleInterpretationToString(const WVF_SAMPLE_INTERPRETATION& value)
{
    const int v = OFstatic_cast(int, value);
    // The not-set value 6 and numbers outside the enum give an empty text instead of reading past
    // the table.
    return (v >= 0 && v <= 5) ? OFString(sampleInterpretationTexts[v]) : OFString();
}

WVF_SAMPLE_INTERPRETATION WvfUtils::stringToSampleInterpretation(const OFString& text)
{
    // The match is exact, so lower case or padded text ends as not set.
    for (int i = 0; i <= 5; ++i)
        if (text == sampleInterpretationTexts[i])
            return OFstatic_cast(WVF_SAMPLE_INTERPRETATION, i);
    return WVF_SI_NotSet;
}

OFString WvfUtils::temporalRangeTypeToString(const int& value)
{
    return (value >= 0 && value <= 5) ? OFString(temporalRangeTypeTexts[value]) : OFString();
}

int WvfUtils::stringToTemporalRangeType(const OFString& text)
{
    for (int i = 0; i <= 5; ++i)
        if (text == temporalRangeTypeTexts[i])
            return i;
    return WVF_TRT_NotSet;
}

OFCondition WvfUtils::putSingleValue(DcmElement& element, const OFString& text)
{
    OFString value = text;
    const DcmVR vr(element.getVR());
    // ST, LT and UT hold one value by definition; in every other VR the backslash separates values.
    const DcmEVR evr = vr.getEVR();
    if (evr != EVR_ST && evr != EVR_LT && evr != EVR_UT)
    {
        // For example "I\II" becomes "I/II" and remains one value.
        for (size_t i = 0; i < value.length(); ++i)
            if (value[i] == '\\')
                value[i] = '/';
    }
    const Uint32 maxLength = vr.getMaxValueLength();
    if (maxLength > 0 && value.length() > maxLength)
    {
        // value[cut] is the first byte to be dropped. If it is a UTF-8 continuation byte, the cut
        // moves back to the start of that character: with a limit of 16 and a two-byte letter at
        // offsets 15 and 16, the text is cut to 15 bytes.
        size_t cut = maxLength;
        while (cut > 0 && (OFstatic_cast(unsigned char, value[cut]) & 0xC0) == 0x80)
            --cut;
        DCMWAVE_DEBUG("WvfUtils: Value of " << tagName(element.getTag()) << " cut to " << cut << " bytes");
        value.erase(cut);
    }
    return element.putOFStringArray(value);
}

bool WvfUtils::isNonAscii(const OFString& text)
{
    // Plain char may be signed, and bytes from 0x80 up would then compare as negative; the cast
    // prevents that.
    for (size_t i = 0; i < text.length(); ++i)
        if (OFstatic_cast(unsigned char, text[i]) >= 0x80)
            return true;
    return false;
}

// Calls visit(element, value) for every text element the character set applies to, sequences included.
template <typename Visit> static void forEachText(DcmItem& item, Visit visit)
{
    DcmStack stack;
    // Each step descends into sequence items and leaves the current object on top of the stack.
    while (item.nextObject(stack, OFTrue).good())
    {
        DcmObject* object = stack.top();
        // This filter also makes the cast below valid, since sequences and items have no VR that
        // the character set affects.
        if (object == NULL || !DcmVR(object->getVR()).isAffectedBySpecificCharacterSet())
            continue;
        DcmElement* element = OFstatic_cast(DcmElement*, object);
        OFString value;
        if (element->getOFStringArray(value, OFFalse).good())
            visit(*element, value);
    }
}

bool WvfUtils::holdsNonAsciiText(DcmItem* item)
{
    if (item == NULL)
        return false;
    bool found = false;
    // The walk cannot be stopped early, but once found is true the remaining texts are no longer
    // scanned.
    forEachText(*item, [&found](DcmElement&, const OFString& value) { found = found || isNonAscii(value); });
    return found;
}

// A declared character set DCMTK must convert: anything but none, ASCII and UTF-8.
static bool declaresOtherCharacterSet(DcmItem& item)
{
    OFString charset;
    // Only the item's own declaration is looked up, not those inside its sequences; a missing one
    // counts as no other set.
    if (item.findAndGetOFStringArray(DCM_SpecificCharacterSet, charset, OFFalse).bad())
        return false;
    // The whole multi-valued text is compared, so a list that uses code extensions also counts as
    // another set.
    return !charset.empty() && charset != "ISO_IR 6" && charset != "ISO_IR 192";
}

bool WvfUtils::needsConversionToUTF8(DcmItem* item)
{
    if (item == NULL)
        return false;
    // The declaration decides alone, even if every text happens to be ASCII, because it would have
    // to be changed too.
    if (declaresOtherCharacterSet(*item))
        return true;
    bool found = false;
    forEachText(*item, [&found](DcmElement&, const OFString& value)
                { found = found || !mv::IsUtf8(std::string_view(value.c_str(), value.length())); });
    return found;
}

void WvfUtils::convertToUTF8(DcmItem& item)
{
    // Must be read before the conversion, which can change the declared character set, and is
    // needed again at the end.
    const bool declared = declaresOtherCharacterSet(item);
    if (declared)
    {
        OFCondition cond = item.convertToUTF8();
        // A failure does not end the function: the walk below still repairs every text that is not
        // valid UTF-8.
        if (cond.bad())
        {
            DCMWAVE_DEBUG("WvfUtils: the toolkit could not convert the texts to UTF-8 ("
                          << cond.text() << "); texts that are not UTF-8 are read as CP1252");
        }
    }
    bool nonAscii = false;
    forEachText(item,
                [&nonAscii](DcmElement& element, const OFString& value)
                {
                    const std::string_view text(value.c_str(), value.length());
                    if (!mv::IsUtf8(text))
                    {
                        // A lone byte 0xE9, for example, is not valid UTF-8; as CP1252 it is the
                        // letter é and becomes the bytes C3 A9.
                        const std::string converted = mv::ToUtf8(text);
                        element.putOFStringArray(OFString(converted.data(), converted.size()));
                    }
                    // Testing the text from before the conversion is enough, since anything that
                    // is not UTF-8 contains a byte of 0x80 or above.
                    nonAscii = nonAscii || isNonAscii(value);
                });
    // Done after the walk, so no element is inserted while the item is being traversed. A purely
    // ASCII item without another declared set keeps its character set attribute as it was.
    if (declared || nonAscii)
        item.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
}

OFCondition WvfUtils::checkDictionary()
{
    // Tests DCMTK's global dictionary, on which lookups such as tagName depend.
    if (!dcmDataDict.isDictionaryLoaded())
        return makeWvfError("no Dictionary loaded");
    return EC_Normal;
}
