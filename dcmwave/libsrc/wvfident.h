// Waveform Identification module: instance number, content date and time, referenced instances.
#pragma once

#include "dcmwave/libsrc/wvfmacro.h"

// One item of the Referenced Instance Sequence (0008,114A).
class ReferencedInstanceSequenceItem
{
public:
    ReferencedInstanceSequenceItem();
    ~ReferencedInstanceSequenceItem();
    // The purposes list holds raw pointers, so a member-wise copy would leave two items pointing
    // to the same codes.
    ReferencedInstanceSequenceItem(const ReferencedInstanceSequenceItem&) = delete;
    ReferencedInstanceSequenceItem& operator=(const ReferencedInstanceSequenceItem&) = delete;

    OFCondition read(DcmItem* item);
    OFCondition write(DcmItem* item);
    void clear();

private:
    DcmUniqueIdentifier m_referencedSOPClassUID;
    DcmUniqueIdentifier m_referencedSOPInstanceUID;
    // An OFList of pointers does not delete what they refer to: erasing an entry or clearing the
    // list leaves the macro itself allocated.
    OFList<CodeSequenceMacro*> m_purposes;
};

// Waveform Identification Module, DICOM PS3.3 C.10.8.
class WvfIdentMod
{
public:
    WvfIdentMod();
    ~WvfIdentMod();
    WvfIdentMod(const WvfIdentMod&) = delete;
    WvfIdentMod& operator=(const WvfIdentMod&) = delete;

    OFCondition read(DcmItem* dataset);
    // Not const, unlike write(), so a call can change the values held here.
    bool check(const bool& invent);
    OFCondition write(DcmItem* dataset) const;

private:
    DcmIntegerString m_instanceNumber;
    bool m_instanceNumberSet;
    DcmDate m_contentDate;
    bool m_contentDateSet;
    DcmTime m_contentTime;
    bool m_contentTimeSet;
    DcmDateTime m_acquisitionDateTime;
    bool m_acquisitionDateTimeSet;
    // Raw pointers again: destroying the list does not destroy the items, and a copied list would
    // share them with its source.
    OFList<ReferencedInstanceSequenceItem*> m_referencedInstances;
};
