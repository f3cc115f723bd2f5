// Synchronization module: the frame of reference that ties the waveform's time base to other objects.
#pragma once

#include "dcmwave/libsrc/wvfutils.h"

// Synchronization Module, DICOM PS3.3 C.7.4.2; carries only what was read from a dataset.
class WvfSynchronizationModule
{
public:
    WvfSynchronizationModule();
    ~WvfSynchronizationModule();

    OFCondition read(DcmItem* dataset);
    bool check(const bool& invent);
    OFCondition write(DcmItem* dataset) const;

    // Whether Acquisition Time Synchronized (0018,1800) was read as "Y".
    bool isAcquisitionTimeSynchronized() const;

private:
    DcmUniqueIdentifier m_frameOfReferenceUID;
    bool m_frameOfReferenceUIDSet;
    DcmCodeString m_trigger;
    bool m_triggerSet;
    DcmLongString m_triggerSourceOrType;
    bool m_triggerSourceOrTypeSet;
    DcmUnsignedShort m_channel;
    bool m_channelSet;
    DcmCodeString m_acquisitionTimeSynchronized;
    bool m_acquisitionTimeSynchronizedSet;
    DcmShortString m_timeSource;
    bool m_timeSourceSet;
    DcmCodeString m_timeDistributionProtocol;
    bool m_timeDistributionProtocolSet;
    DcmLongString m_ntpSourceAddress;
    bool m_ntpSourceAddressSet;
};
