// Waveform Annotation module: the items of the Waveform Annotation Sequence and their codes.
#pragma once

#include "dcmwave/libsrc/wvfmacro.h"

// A coded concept with its modifier codes (Modifier Code Sequence).
class ConceptCodeItem : public CodeSequenceMacro
{
public:
    ConceptCodeItem();
    ~ConceptCodeItem() override;
    ConceptCodeItem(const ConceptCodeItem&) = delete;
    ConceptCodeItem& operator=(const ConceptCodeItem&) = delete;

    OFCondition read(DcmItem* item);
    OFCondition write(DcmItem* item);
    bool check(const bool& invent);
    void clear();

private:
    bool m_codePresent;
    OFList<CodeSequenceMacro*> m_modifiers;
    bool m_modifiersPresent;
};

// One item of the Waveform Annotation Sequence (0040,B020), DICOM PS3.3 C.10.10.
class WvfAnnotationItem
{
public:
    WvfAnnotationItem();
    ~WvfAnnotationItem();
    WvfAnnotationItem(const WvfAnnotationItem&) = delete;
    WvfAnnotationItem& operator=(const WvfAnnotationItem&) = delete;

    OFCondition read(DcmItem* item);
    OFCondition write(DcmItem* item) const;
    bool check(const bool& invent);
    void clear();

    OFCondition setUnformattedTextValue(const OFString& value);
    OFCondition setNumericValue(const OFList<double>& values);
    OFCondition setReferencedWaveformChannels(const OFList<Uint16>& values);
    OFCondition setReferencedSamplePositions(const OFList<Uint32>& values);
    OFCondition setTemporalRangeType(const WVF_TEMPORAL_RANGE_TYPE& value);

    bool getUnformattedTextValue(OFString& value);
    bool getNumericValue(OFList<double>& values);
    bool getReferencedWaveformChannels(OFList<Uint16>& values);
    bool getReferencedSamplePositions(OFList<Uint32>& values);

private:
    void applyExclusivityRules();

    DcmShortText m_unformattedText;
    bool m_unformattedTextSet;
    ConceptCodeItem* m_conceptName;
    ConceptCodeItem* m_conceptCode;
    DcmDecimalString m_numericValue;
    bool m_numericValueSet;
    CodeSequenceMacro* m_measurementUnits;
    DcmUnsignedShort m_referencedChannels;
    bool m_referencedChannelsSet;
    WVF_TEMPORAL_RANGE_TYPE m_temporalRangeType;
    DcmUnsignedLong m_referencedSamplePositions;
    bool m_referencedSamplePositionsSet;
    DcmDecimalString m_referencedTimeOffsets;
    bool m_referencedTimeOffsetsSet;
    DcmDateTime m_referencedDateTime;
    bool m_referencedDateTimeSet;
    DcmUnsignedShort m_annotationGroupNumber;
    bool m_annotationGroupNumberSet;
};

class WvfAnnotationModule
{
public:
    WvfAnnotationModule();
    ~WvfAnnotationModule();
    WvfAnnotationModule(const WvfAnnotationModule&) = delete;
    WvfAnnotationModule& operator=(const WvfAnnotationModule&) = delete;

    OFCondition read(DcmItem* dataset);
    OFCondition write(DcmItem* dataset) const;
    bool check(const bool& invent);

    // Takes ownership of the item.
    OFCondition addItem(WvfAnnotationItem* item);
    // 0-based; the module keeps ownership.
    WvfAnnotationItem* getItem(const unsigned long& index);
    unsigned long getNumberOfItems();
    // All items in order, for a walk without getItem's seek from the first.
    const OFList<WvfAnnotationItem*>& getItems() const { return m_items; }

private:
    OFList<WvfAnnotationItem*> m_items;
};
