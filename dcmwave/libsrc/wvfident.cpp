// Waveform Identification module: instance number, content date and time, referenced instances.
#include "dcmwave/libsrc/wvfident.h"

// Moves the instance number, the content and acquisition times and the referenced instances
// between a dataset and memory. WvfIdentMod::read() builds one ReferencedInstanceSequenceItem per
// sequence item, and each of these builds a CodeSequenceMacro for every purpose code it can read.
// Both levels hold raw pointers and delete them in their destructors. check() can fill in missing
// attributes before write(), which puts out only those whose flag is set.
ReferencedInstanceSequenceItem::ReferencedInstanceSequenceItem()
    : m_referencedSOPClassUID(DCM_ReferencedSOPClassUID),
      m_referencedSOPInstanceUID(DCM_ReferencedSOPInstanceUID)
{
}

ReferencedInstanceSequenceItem::~ReferencedInstanceSequenceItem()
{
    clear();
}

// The purposes are owned by this item and deleted here. Both the destructor and read() rely on it,
// so reading again replaces the old content instead of adding to it.
void ReferencedInstanceSequenceItem::clear()
{
    m_referencedSOPClassUID.clear();
    m_referencedSOPInstanceUID.clear();
    while (!m_purposes.empty())
    {
        delete m_purposes.front();
        m_purposes.pop_front();
    }
}

OFCondition ReferencedInstanceSequenceItem::read(DcmItem* item)
{
    if (item == NULL)
        return EC_IllegalCall;
    DCMWAVE_DEBUG("ReferencedInstanceSequenceItem: Starting initialization from DICOM item");
    clear();
    bool found = false;
    // The results and the found flag are not used: a missing UID does not fail the read, and
    // write() later judges by the length of the element whether there is something to put out.
    WvfUtils::getAndCheckElementFromDataset(item, m_referencedSOPClassUID, found, "1", "1");
    WvfUtils::getAndCheckElementFromDataset(item, m_referencedSOPInstanceUID, found, "1", "1");
    DcmSequenceOfItems* sequence = NULL;
    if (item->findAndGetSequence(DCM_PurposeOfReferenceCodeSequence, sequence, OFFalse).good() &&
        sequence != NULL)
    {
        for (unsigned long i = 0; i < sequence->card(); ++i)
        {
            DcmItem* codeItem = NULL;
            if (item->findAndGetSequenceItem(DCM_PurposeOfReferenceCodeSequence, codeItem,
                                             OFstatic_cast(signed long, i))
                    .bad())
                break;
            CodeSequenceMacro* code = new CodeSequenceMacro();
            if (code->read(codeItem).bad())
            {
                DCMWAVE_DEBUG(
                    "ReferencedInstanceSequenceItem: could not initialize item of 'Purpose of Reference "
                    "Code Sequence'");
                // A code that cannot be read is dropped and the loop goes on with the next one. It
                // has not reached the list, so nothing else would delete it.
                delete code;
            }
            else
                m_purposes.push_back(code);
        }
    }
    return EC_Normal;
}

OFCondition ReferencedInstanceSequenceItem::write(DcmItem* item)
{
    if (item == NULL)
        return EC_IllegalParameter;
    DCMWAVE_DEBUG("ReferencedInstanceSequenceItem: Writing to DICOM item");
    OFCondition result = EC_Normal;
    // This class keeps no flags for its UIDs; an empty element counts as absent and is left out.
    if (m_referencedSOPClassUID.getLength() != 0)
    {
        WvfUtils::addElementToDataset(result, item, new DcmUniqueIdentifier(m_referencedSOPClassUID));
        if (result.bad())
            return result;
    }
    if (m_referencedSOPInstanceUID.getLength() != 0)
    {
        WvfUtils::addElementToDataset(result, item, new DcmUniqueIdentifier(m_referencedSOPInstanceUID));
        if (result.bad())
            return result;
    }
    signed long i = 0;
    for (OFListIterator(CodeSequenceMacro*) it = m_purposes.begin(); it != m_purposes.end(); ++it, ++i)
    {
        DcmItem* codeItem = NULL;
        // The counter runs along with the list, so purpose 0 goes to item 0, purpose 1 to item 1,
        // and a missing item is created on the way. The first error ends the writing.
        result = item->findOrCreateSequenceItem(DCM_PurposeOfReferenceCodeSequence, codeItem, i);
        if (result.bad())
        {
            DCMWAVE_DEBUG(
                "ReferencedInstanceSequenceItem: Unable to create item for 'Purpose of Reference Code "
                "Sequence'");
            return result;
        }
        result = (*it)->write(codeItem);
        if (result.bad())
            return result;
    }
    return result;
}

WvfIdentMod::WvfIdentMod()
    : m_instanceNumber(DCM_InstanceNumber), m_instanceNumberSet(false), m_contentDate(DCM_ContentDate),
      m_contentDateSet(false), m_contentTime(DCM_ContentTime), m_contentTimeSet(false),
      m_acquisitionDateTime(DCM_AcquisitionDateTime), m_acquisitionDateTimeSet(false)
{
}

WvfIdentMod::~WvfIdentMod()
{
    while (!m_referencedInstances.empty())
    {
        delete m_referencedInstances.front();
        m_referencedInstances.pop_front();
    }
}

OFCondition WvfIdentMod::read(DcmItem* dataset)
{
    if (dataset == NULL)
        return EC_IllegalParameter;
    DCMWAVE_DEBUG("WvfIdentMod: Reading Waveform Identification Module");
    // A missing attribute is only logged here and in the three cases below, so incomplete data can
    // still be loaded. Whether that is acceptable is decided later by check().
    if (WvfUtils::getElementFromDataset(dataset, m_instanceNumber).good())
        m_instanceNumberSet = true;
    else
    {
        DCMWAVE_DEBUG("WvfIdentMod:Warning: Attribute 'Instance Number' not found in DICOM data");
    }
    if (WvfUtils::getElementFromDataset(dataset, m_contentDate).good())
        m_contentDateSet = true;
    else
    {
        DCMWAVE_DEBUG("WvfIdentMod: Attribute 'Content Date' not found in DICOM data");
    }
    if (WvfUtils::getElementFromDataset(dataset, m_contentTime).good())
        m_contentTimeSet = true;
    else
    {
        DCMWAVE_DEBUG("WvfIdentMod: Attribute 'Content Time' not found in DICOM data");
    }
    if (WvfUtils::getElementFromDataset(dataset, m_acquisitionDateTime).good())
        m_acquisitionDateTimeSet = true;
    else
    {
        DCMWAVE_DEBUG("WvfIdentMod: Attribute 'Acquisition Date Time' not found in DICOM data");
    }
    DcmSequenceOfItems* sequence = NULL;
    if (dataset->findAndGetSequence(DCM_ReferencedInstanceSequence, sequence, OFFalse).good() &&
        sequence != NULL)
    {
        const unsigned long count = sequence->card();
        for (unsigned long i = 0; i < count; ++i)
        {
            ReferencedInstanceSequenceItem* reference = new ReferencedInstanceSequenceItem();
            // The result can be ignored because read() fails only without an item, and the index
            // stays below the item count. References with missing UIDs are kept as well.
            reference->read(sequence->getItem(i));
            m_referencedInstances.push_back(reference);
        }
    }
    return EC_Normal;
}

// The attributes are checked in a fixed order and the first failure ends the check, so the ones
// after it are not filled in either. With invent set, the instance number becomes 1 and the dates
// and times are taken from the current moment.
bool WvfIdentMod::check(const bool& invent)
{
    if (WvfUtils::checkAndInventType1Attrib(m_instanceNumber, invent, "1", m_instanceNumberSet).bad())
        return false;
    if (WvfUtils::checkAndInventType1Attrib(m_contentDate, invent, WvfUtils::getCurrentDate(),
                                            m_contentDateSet)
            .bad())
        return false;
    if (WvfUtils::checkAndInventType1Attrib(m_contentTime, invent, WvfUtils::getCurrentTime(),
                                            m_contentTimeSet)
            .bad())
        return false;
    return WvfUtils::checkAndInventType1Attrib(m_acquisitionDateTime, invent, WvfUtils::getCurrentDateTime(),
                                               m_acquisitionDateTimeSet)
        .good();
}

OFCondition WvfIdentMod::write(DcmItem* dataset) const
{
    DCMWAVE_DEBUG("WvfIdentMod: Writing Waveform Identification Module information");
    if (dataset == NULL)
        return EC_IllegalParameter;
    OFCondition result = EC_Normal;
    // Each element is copied before it is added, which leaves the members untouched and allows
    // this method to be const.
    if (m_instanceNumberSet)
        WvfUtils::addElementToDataset(result, dataset, new DcmIntegerString(m_instanceNumber));
    if (m_contentDateSet)
        WvfUtils::addElementToDataset(result, dataset, new DcmDate(m_contentDate));
    if (m_contentTimeSet)
        WvfUtils::addElementToDataset(result, dataset, new DcmTime(m_contentTime));
    if (m_acquisitionDateTimeSet)
        WvfUtils::addElementToDataset(result, dataset, new DcmDateTime(m_acquisitionDateTime));
    // If one of the plain attributes could not be added, no referenced instances are written.
    if (result.bad())
        return result;
    signed long i = 0;
    for (OFListConstIterator(ReferencedInstanceSequenceItem*) it = m_referencedInstances.begin();
         it != m_referencedInstances.end(); ++it, ++i)
    {
        DcmItem* item = NULL;
        OFCondition cond = dataset->findOrCreateSequenceItem(DCM_ReferencedInstanceSequence, item, i);
        if (cond.bad())
        {
            DCMWAVE_DEBUG(
                "WvfIdentMod: Unable to create item of 'Referenced Instance Sequence': " << cond.text());
            return cond;
        }
        // A failure to create an item ends the method, but a failure to fill one does not. The
        // remaining references are still written and the first error is returned: if the second
        // and third of three fail, the caller gets the error of the second.
        cond = (*it)->write(item);
        if (cond.bad())
        {
            DCMWAVE_DEBUG("WvfIdentMod: Unable to write item of 'Referenced Instance Sequence'");
            if (result.good())
                result = cond;
        }
    }
    return result;
}
