// Shared helpers of the waveform library: logger, own error conditions, element access and texts.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/ofstd/oflist.h>
#include <dcmtk/ofstd/ofstring.h>

// Waveform Sample Interpretation (5400,1006), DICOM PS3.3 C.10.9.1.5; 6 means not set.
enum WVF_SAMPLE_INTERPRETATION
{
    WVF_SI_SB = 0,
    WVF_SI_UB = 1,
    WVF_SI_MB = 2,
    WVF_SI_AB = 3,
    WVF_SI_SS = 4,
    WVF_SI_US = 5,
    WVF_SI_NotSet = 6
};

// Bits a sample of the interpretation takes: 8 for the byte forms, 16 for the word forms, 0 when not set.
inline unsigned int wvfSampleWidth(WVF_SAMPLE_INTERPRETATION interpretation)
{
    switch (interpretation)
    {
    case WVF_SI_SB:
    case WVF_SI_UB:
    case WVF_SI_MB:
    case WVF_SI_AB:
        return 8;
    case WVF_SI_SS:
    case WVF_SI_US:
        return 16;
    default:
        return 0;
    }
}

// Temporal Range Type (0040,A130), DICOM PS3.3 C.10.9.1.2; 6 means not set.
enum WVF_TEMPORAL_RANGE_TYPE
{
    WVF_TRT_POINT = 0,
    WVF_TRT_MULTIPOINT = 1,
    WVF_TRT_SEGMENT = 2,
    WVF_TRT_MULTISEGMENT = 3,
    WVF_TRT_BEGIN = 4,
    WVF_TRT_END = 5,
    WVF_TRT_NotSet = 6
};

// The library's logger "dcmtk.dcmwave"; the macros test the level before the text is built.
extern OFLogger DCM_dcmwaveLogger;
#define DCMWAVE_DEBUG(msg) OFLOG_DEBUG(DCM_dcmwaveLogger, msg)
#define DCMWAVE_ERROR(msg) OFLOG_ERROR(DCM_dcmwaveLogger, msg)

// Code of the library's own error conditions (module OFM_dcmwave = 20).
const unsigned short WVF_EC_CODE = 22;

// Waveform Data holds fewer samples than Number of Waveform Samples declares: a cut file or value,
// which a reader may want to tell the user apart from other damage.
extern const OFConditionConst WVF_EC_TruncatedWaveformData;

// An error condition of the library carrying its own text.
OFCondition makeWvfError(const char* text);
OFCondition makeWvfError(const OFString& text);

// Text of a condition for log lines.
inline const char* condText(const OFCondition& cond)
{
    return cond.text();
}

class WvfUtils
{
public:
    static OFCondition addElementToDataset(OFCondition& result, DcmItem* item, DcmElement* element);
    static OFCondition checkAndInventType1Attrib(DcmElement& element, const bool& invent,
                                                 const OFString& value, bool& flag);
    static bool checkElementValue(DcmElement& element, const OFString& vm, const OFString& type,
                                  const bool& present);
    static OFCondition getAndCheckStringValueFromDataset(DcmItem* item, const DcmTagKey& tag, OFString& value,
                                                         const OFString& vm, const OFString& type);
    static OFCondition getAndCheckElementFromDataset(DcmItem* item, DcmElement& element, bool& found,
                                                     const OFString& vm, const OFString& type);
    static OFCondition getElementFromDataset(DcmItem* item, DcmElement& element);
    // The raw bytes of a UN element decoded as a value of the element's own VR.
    static OFCondition decodeUnknownValue(DcmElement& found, DcmElement& element);
    static OFString getStringValueFromElement(DcmElement& element);
    static double getFloat64Value(DcmElement& element);
    static Uint16 getUint16Value(DcmElement& element, const unsigned long& pos);
    static OFString doubleToString(const double& value);
    static OFString doubleListToString(const OFList<double>& values);
    static OFString getCurrentDate();
    static OFString getCurrentTime();
    static OFString getCurrentDateTime();
    static OFString sampleInterpretationToString(const WVF_SAMPLE_INTERPRETATION& value);
    static WVF_SAMPLE_INTERPRETATION stringToSampleInterpretation(const OFString& text);
    static OFString temporalRangeTypeToString(const int& value);
    static int stringToTemporalRangeType(const OFString& text);

    // The attribute's data dictionary name, for log lines.
    static OFString tagName(const DcmTagKey& tag);

    // Puts a text as one value: a backslash would split it into several values, so it becomes '/',
    // and a text longer than the VR allows is cut (never inside a UTF-8 sequence).
    static OFCondition putSingleValue(DcmElement& element, const OFString& text);

    // Whether a text holds bytes outside 7-bit ASCII.
    static bool isNonAscii(const OFString& text);

    // Whether any text element of the item, its sequences included, holds bytes outside ASCII.
    static bool holdsNonAsciiText(DcmItem* item);

    // Whether the item declares a character set other than ASCII and UTF-8, or holds a text that is
    // not UTF-8.
    static bool needsConversionToUTF8(DcmItem* item);

    // Makes every text of the item UTF-8: a character set the toolkit can convert is converted by it;
    // a text that is still not UTF-8 afterwards (no character set given, so ISO-IR 6, or one the
    // toolkit cannot convert) is read as CP1252, whose letters are Latin-1's. Texts are never left raw.
    static void convertToUTF8(DcmItem& item);

    // Error unless the DICOM data dictionary is loaded; the library needs it for its names and VRs.
    static OFCondition checkDictionary();
};
