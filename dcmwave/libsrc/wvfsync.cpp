// Synchronization module: the frame of reference that ties the waveform's time base to other objects.
#include "dcmwave/libsrc/wvfsync.h"

// Reads the synchronization attributes of a waveform dataset and answers whether its acquisition
// time is synchronized. The frame of reference UID acts as the key to the module: without it, read
// takes nothing and still succeeds. Each value has a flag that the shared lookup sets, and both
// write and the query consult these flags before they touch a value. check accepts any state, so
// the module can be absent without making an object invalid.
WvfSynchronizationModule::WvfSynchronizationModule()
    : m_frameOfReferenceUID(DCM_SynchronizationFrameOfReferenceUID), m_frameOfReferenceUIDSet(false),
      m_trigger(DCM_SynchronizationTrigger), m_triggerSet(false),
      m_triggerSourceOrType(DCM_TriggerSourceOrType), m_triggerSourceOrTypeSet(false),
      m_channel(DCM_SynchronizationChannel), m_channelSet(false),
      m_acquisitionTimeSynchronized(DCM_AcquisitionTimeSynchronized), m_acquisitionTimeSynchronizedSet(false),
      m_timeSource(DCM_TimeSource), m_timeSourceSet(false),
      m_timeDistributionProtocol(DCM_TimeDistributionProtocol), m_timeDistributionProtocolSet(false),
      m_ntpSourceAddress(DCM_NTPSourceAddress), m_ntpSourceAddressSet(false)
{
}

WvfSynchronizationModule::~WvfSynchronizationModule() {}

OFCondition WvfSynchronizationModule::read(DcmItem* dataset)
{
    DCMWAVE_DEBUG("WvfSynchMod: Reading Synchronization Module data");
    if (dataset == NULL)
        return EC_IllegalParameter;
    // Absence of the UID means the whole module is absent, which is no error. The flags keep their
    // earlier state here, so they are all false only on an object that has not read anything
    // before.
    if (!dataset->tagExists(DCM_SynchronizationFrameOfReferenceUID, OFFalse))
        return EC_Normal;
    // The last two arguments are the allowed number of values and the attribute type. The returned
    // conditions are ignored on purpose of the flow: a violation is logged and reading goes on.
    WvfUtils::getAndCheckElementFromDataset(dataset, m_frameOfReferenceUID, m_frameOfReferenceUIDSet, "1",
                                            "1");
    WvfUtils::getAndCheckElementFromDataset(dataset, m_trigger, m_triggerSet, "1", "1");
    WvfUtils::getAndCheckElementFromDataset(dataset, m_triggerSourceOrType, m_triggerSourceOrTypeSet, "1",
                                            "3");
    // Needs exactly two values if it has any, and may be absent but not empty. A single value is
    // logged as " VM != 2", yet m_channelSet is still true because the element was found.
    WvfUtils::getAndCheckElementFromDataset(dataset, m_channel, m_channelSet, "2", "1C");
    WvfUtils::getAndCheckElementFromDataset(dataset, m_acquisitionTimeSynchronized,
                                            m_acquisitionTimeSynchronizedSet, "1", "1");
    WvfUtils::getAndCheckElementFromDataset(dataset, m_timeSource, m_timeSourceSet, "1", "3");
    WvfUtils::getAndCheckElementFromDataset(dataset, m_timeDistributionProtocol,
                                            m_timeDistributionProtocolSet, "1", "3");
    WvfUtils::getAndCheckElementFromDataset(dataset, m_ntpSourceAddress, m_ntpSourceAddressSet, "1", "3");
    return EC_Normal;
}

// Ignores the invent request, so no UID or trigger is ever made up here.
bool WvfSynchronizationModule::check(const bool&)
{
    return true;
}

OFCondition WvfSynchronizationModule::write(DcmItem* dataset) const
{
    DCMWAVE_DEBUG("WvfSynchMod: Writing Synchronization Module information");
    if (dataset == NULL)
        return EC_IllegalParameter;
    OFCondition result = EC_Normal;
    if (m_frameOfReferenceUIDSet)
        WvfUtils::addElementToDataset(result, dataset, new DcmUniqueIdentifier(m_frameOfReferenceUID));
    // Testing the result first avoids building a copy that addElementToDataset would only delete
    // after an earlier failure.
    if (m_triggerSet && result.good())
        WvfUtils::addElementToDataset(result, dataset, new DcmCodeString(m_trigger));
    if (m_channelSet && result.good())
        WvfUtils::addElementToDataset(result, dataset, new DcmUnsignedShort(m_channel));
    if (m_acquisitionTimeSynchronizedSet && result.good())
        WvfUtils::addElementToDataset(result, dataset, new DcmCodeString(m_acquisitionTimeSynchronized));
    return result;
}

bool WvfSynchronizationModule::isAcquisitionTimeSynchronized() const
{
    if (!m_acquisitionTimeSynchronizedSet)
        return false;
    // The helper takes a non-const element, while this method is const, so it works on a copy.
    DcmCodeString value(m_acquisitionTimeSynchronized);
    // The helper strips padding, so a stored "Y " also matches; "N", an empty or an unreadable
    // value gives false.
    return WvfUtils::getStringValueFromElement(value) == "Y";
}
