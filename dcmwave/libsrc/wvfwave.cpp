// The waveform object: SOP Common values, the modules and the multiplex groups of one waveform instance.
#include "dcmwave/libsrc/wvfwave.h"

#include <memory>

// UID roots of the objects this library makes (DCMTK's site root with DCMTK's type suffixes).
static const char* const SOP_INSTANCE_UID_ROOT = "1.2.276.0.7230010.3.1.4";
// Unlike the roots around it, this one is used as a complete UID: setDefaultValues() stores it
// unchanged, without a generated suffix.
static const char* const INSTANCE_CREATOR_UID = "1.2.276.0.7230010.3.0.3.6.0";
static const char* const STUDY_INSTANCE_UID_ROOT = "1.2.276.0.7230010.3.1.2";
static const char* const SERIES_INSTANCE_UID_ROOT = "1.2.276.0.7230010.3.1.3";

// Each call yields a different UID, so a caller must keep the result and not call again for the
// same object.
static OFString newUID(const char* root)
{
    // A DICOM UID has at most 64 characters, so the buffer has room for the text and its
    // terminating zero.
    char uid[100];
    dcmGenerateUniqueIdentifier(uid, root);
    return OFString(uid);
}

// Each element is built with its tag and an empty value, and its flag starts as false. The flags
// must be false before the body runs, since setDefaultValues() reads them to decide what to fill.
WvfWaveform::WvfWaveform()
    : m_sopClassUID(DCM_SOPClassUID), m_sopClassUIDSet(false), m_sopInstanceUID(DCM_SOPInstanceUID),
      m_sopInstanceUIDSet(false), m_specificCharacterSet(DCM_SpecificCharacterSet),
      m_specificCharacterSetSet(false), m_instanceCreationDate(DCM_InstanceCreationDate),
      m_instanceCreationDateSet(false), m_instanceCreationTime(DCM_InstanceCreationTime),
      m_instanceCreationTimeSet(false), m_instanceCreatorUID(DCM_InstanceCreatorUID),
      m_instanceCreatorUIDSet(false)
{
    setDefaultValues();
}

// The list holds plain pointers and does not free what they point to, so each group is deleted
// before its entry is removed. A pointer that getMultiplexGroup() returned is invalid from here
// on.
WvfWaveform::~WvfWaveform()
{
    while (!m_groups.empty())
    {
        delete m_groups.front();
        m_groups.pop_front();
    }
}

// Fills only what has no value yet, so calling it again would not replace a UID, a modality or a
// series number that is already there. The getters serve as tests here: their result counts, and
// the text read into the local variable is not used.
void WvfWaveform::setDefaultValues()
{
    OFString value;
    if (!m_sopClassUIDSet)
        setSOPClassUID("");
    if (!m_series.getModality(value))
        m_series.setModality("UNKNOWN");
    if (!m_series.getSeriesNumber(value))
        m_series.setSeriesNumber("1");
    // The instance UID and the creation values form one unit: date, time and creator are set only
    // when a new instance UID is made, because they describe the making of that instance.
    if (!m_sopInstanceUIDSet)
    {
        setSOPInstanceUID(newUID(SOP_INSTANCE_UID_ROOT));
        setInstanceCreationDate(WvfUtils::getCurrentDate());
        setInstanceCreationTime(WvfUtils::getCurrentTime());
        m_instanceCreatorUID.putOFStringArray(INSTANCE_CREATOR_UID);
        m_instanceCreatorUIDSet = true;
    }
    if (!m_study.getStudyInstanceUID(value))
        m_study.setStudyInstanceUID(newUID(STUDY_INSTANCE_UID_ROOT));
    if (!m_series.getSeriesInstanceUID(value))
        m_series.setSeriesInstanceUID(newUID(SERIES_INSTANCE_UID_ROOT));
}

// Reads module after module and tolerates failures in them: a bad module is logged and the next
// one is read. Only a missing dataset, dictionary or SOP Class and a failure in the multiplex
// groups reach the caller. Of the SOP Common values only the SOP Class UID is taken from the
// dataset; the instance UID and the creation values stay as they were.
OFCondition WvfWaveform::read(DcmDataset* dataset)
{
    if (dataset == NULL)
        return EC_IllegalCall;
    OFCondition cond = WvfUtils::checkDictionary();
    if (cond.bad())
        return cond;
    DCMWAVE_DEBUG("WvfWaveform: Starting initialization from DICOM dataset");
    OFString sopClass;
    // Without a SOP Class UID the read ends here, before any member has been changed.
    if (dataset->findAndGetOFString(DCM_SOPClassUID, sopClass, 0, OFFalse).bad())
        return makeWvfError("Dataset does not contain SOP Class information");
    setSOPClassUID(sopClass);

    // The object's texts are UTF-8; a dataset in another character set, or with texts that are not
    // UTF-8, is read through a converted copy.
    std::unique_ptr<DcmDataset> converted;
    if (WvfUtils::needsConversionToUTF8(dataset))
    {
        // The conversion works on a deep copy, so the caller's dataset keeps its own character set
        // and texts. The local pointer is then turned to the copy, which lives until this method
        // returns, and everything below reads from it.
        converted.reset(new DcmDataset(*dataset));
        WvfUtils::convertToUTF8(*converted);
        dataset = converted.get();
    }

    cond = m_patient.read(dataset);
    if (cond.bad())
    {
        DCMWAVE_DEBUG("WvfWaveform: Error initializing Patient information: " << cond.text());
    }
    cond = m_study.read(dataset);
    if (cond.bad())
    {
        DCMWAVE_DEBUG("WvfWaveform: Error initializing General Study information: " << cond.text());
    }
    cond = m_series.read(dataset);
    if (cond.bad())
    {
        DCMWAVE_DEBUG("WvfWaveform: Error initializing General Series information: " << cond.text());
    }
    cond = m_equipment.read(dataset);
    if (cond.bad())
    {
        DCMWAVE_DEBUG("WvfWaveform: Error initializing General Equipment information: " << cond.text());
    }
    cond = m_identification.read(dataset);
    if (cond.bad())
    {
        DCMWAVE_DEBUG("WvfWaveform: Error initializing Waveform Identification information: " << cond.text());
    }
    cond = m_annotation.read(dataset);
    if (cond.bad())
    {
        DCMWAVE_DEBUG("WvfWaveform: Error initializing Waveform Annotation information: " << cond.text());
    }
    cond = m_synchronization.read(dataset);
    if (cond.bad())
    {
        DCMWAVE_DEBUG("WvfWaveform: Error initializing Synchronization information: " << cond.text());
    }
    // This result is the one that is returned: the groups carry the samples, and without them
    // there is no waveform to use. A failed patient or study module above still gives a good
    // result when the groups can be read.
    cond = readMultiplexGroups(dataset);
    if (cond.bad())
    {
        DCMWAVE_DEBUG("WvfWaveform: Error initializing Multiplex Group information: " << cond.text());
    }
    return cond;
}

// Makes one group per item of the Waveform Sequence, in item order, and adds it behind the groups
// already held. A missing sequence and an empty one are both errors, with different texts. The
// first group that fails ends the loop, and the groups read before it stay in the object.
OFCondition WvfWaveform::readMultiplexGroups(DcmItem* item)
{
    DcmSequenceOfItems* sequence = NULL;
    if (item == NULL || item->findAndGetSequence(DCM_WaveformSequence, sequence, OFFalse).bad() ||
        sequence == NULL)
        return makeWvfError("WvfWaveform: No Waveform Sequence found");
    if (sequence->card() == 0)
        return makeWvfError("No Multiplex Groups found in DICOM file");
    DCMWAVE_DEBUG("WvfWaveform: Found Multiplex Group Items in Waveform Sequence");
    for (unsigned long i = 0; i < sequence->card(); ++i)
    {
        DCMWAVE_DEBUG("WvfWaveform: Adding group to Waveform");
        WvfMplxGroup* group = new WvfMplxGroup();
        // Position 0 appends, which keeps the order of the items. The group joins the list before
        // it is read, so from here on the object owns it and a failing read() needs no delete.
        OFCondition cond = addMultiplexGroup(group, 0);
        if (cond.bad())
        {
            // A refused group was not taken into the list, so it still belongs to this method.
            delete group;
            return cond;
        }
        DCMWAVE_DEBUG("WvfWaveform: Initializing group from item");
        cond = group->read(sequence->getItem(i));
        if (cond.bad())
        {
            DCMWAVE_DEBUG("WvfWaveform: Errors initializing group: " << cond.text());
            // The group that failed stays in the list, perhaps partly filled; the destructor frees
            // it with the others.
            return cond;
        }
    }
    return EC_Normal;
}

// Stops at the first part that fails, so later modules and groups may not have been looked at.
// With invent set, the helpers may fill in missing values, so a check can change the object.
bool WvfWaveform::check(const bool& invent)
{
    // The SOP Class UID says what kind of object this is and cannot be made up, so invent does not
    // help here.
    if (!m_sopClassUIDSet)
    {
        DCMWAVE_DEBUG("Missing type 1 attribute value for 'SOP Class UID'\n");
        return false;
    }
    // The new UID is generated for every call, even if the object has one already, because
    // arguments are evaluated before the helper runs.
    if (WvfUtils::checkAndInventType1Attrib(m_sopInstanceUID, invent, newUID(SOP_INSTANCE_UID_ROOT),
                                            m_sopInstanceUIDSet)
            .bad())
        return false;
    if (!m_identification.check(invent) || !m_annotation.check(invent) || !m_synchronization.check(invent) ||
        !m_patient.check(invent) || !m_study.check(invent) || !m_series.check(invent) ||
        !m_equipment.check(invent))
        return false;
    for (OFListIterator(WvfMplxGroup*) it = m_groups.begin(); it != m_groups.end(); ++it)
        if (!(*it)->check(invent))
            return false;
    return true;
}

// Checks first, then writes the groups, then the modules and last the SOP Common values. When the
// check fails, the dataset has not been touched. After a later failure the dataset may be partly
// filled, so the caller must go by the result before using it.
OFCondition WvfWaveform::write(DcmDataset* dataset, const bool& doCheck, const bool& invent)
{
    DCMWAVE_DEBUG("WvfWaveform: Writing to DICOM");
    if (dataset == NULL)
        return EC_IllegalParameter;
    OFCondition cond = WvfUtils::checkDictionary();
    if (cond.bad())
        return cond;
    if (doCheck && !check(invent))
    {
        DCMWAVE_DEBUG("WvfWaveform: Unable to write object to DICOM, object data not complete or valid");
        return EC_IllegalCall;
    }
    DcmItem* item = NULL;
    // Asking for the last index creates all items at once: with 2 groups the index is 1, and DCMTK
    // adds items 0 and 1. The loop below then finds an item for each group. Without groups the
    // index would be -1, which DCMTK takes as the last existing item, so that case puts in an
    // empty sequence instead.
    if (!m_groups.empty())
        cond = dataset->findOrCreateSequenceItem(DCM_WaveformSequence, item,
                                                 OFstatic_cast(signed long, m_groups.size()) - 1);
    else
        cond = dataset->insertEmptyElement(DCM_WaveformSequence, OFTrue);
    if (cond.bad())
    {
        DCMWAVE_DEBUG("WvfWaveform: Error creating Waveform Sequence: " << cond.text());
        return EC_IllegalCall;
    }

    // Every part is written even after a failure, so the log names all of them; the first failure
    // is the result, since a dataset that lacks part of the object must not count as written.
    OFCondition firstFailure = EC_Normal;
    // The counter runs along with the iterator, so the group at list position i lands in sequence
    // item i and the order survives a write and a later read.
    signed long i = 0;
    for (OFListIterator(WvfMplxGroup*) it = m_groups.begin(); it != m_groups.end(); ++it, ++i)
    {
        cond = dataset->findAndGetSequenceItem(DCM_WaveformSequence, item, i);
        if (cond.good())
            cond = (*it)->write(item);
        if (cond.bad())
        {
            DCMWAVE_DEBUG("WvfWaveform: Error writing Multiplex Group: " << cond.text());
            if (firstFailure.good())
                firstFailure = cond;
        }
        // Multiplex Group Time Offset is only allowed with synchronized acquisition times
        // (DICOM PS3.3 C.10.9, type 1C, as the validators of the General ECG IOD read it).
        else if (!m_synchronization.isAcquisitionTimeSynchronized())
            item->findAndDeleteElement(DCM_MultiplexGroupTimeOffset, OFFalse, OFFalse);
    }

    struct Step
    {
        OFCondition result;
        const char* text;
    };
    // The writes happen while this array is being initialized, in the order listed, since a braced
    // list is evaluated from left to right. The loop below only looks at the results, so a new
    // module needs just one more line here.
    const Step steps[] = {
        {m_identification.write(dataset), "WvfWaveform: Error writing Waveform Identification information: "},
        {m_annotation.write(dataset), "WvfWaveform: Error writing Waveform Annotation information: "},
        {m_synchronization.write(dataset),
         "WvfWaveform: Error writing Waveform Synchronization information: "},
        {m_patient.write(dataset), "WvfWaveform: Error writing Patient information: "},
        {m_study.write(dataset), "WvfWaveform: Error writing Study information: "},
        {m_series.write(dataset), "WvfWaveform: Error writing Series information: "},
        {m_equipment.write(dataset), "WvfWaveform: Error writing Equipment information: "},
        {m_personIdentification.write(dataset),
         "WvfWaveform: Error writing Person Identification information: "},
    };
    for (const Step& step : steps)
    {
        if (step.result.bad())
        {
            DCMWAVE_DEBUG(step.text << step.result.text());
            if (firstFailure.good())
                firstFailure = step.result;
        }
    }
    // This must come last: it searches the dataset for texts outside ASCII, and those are there
    // only after the groups and modules have been written.
    cond = writeSOPCommon(dataset);
    return firstFailure.bad() ? firstFailure : cond;
}

// Puts copies of the members into the dataset, so the object keeps its own elements and can be
// written again. The two UIDs are added without regard to their flags; the other values only when
// set. Once the character set has been set, it stays set for later writes of this object, even if
// their texts are plain ASCII.
OFCondition WvfWaveform::writeSOPCommon(DcmItem* item)
{
    // Texts are held as UTF-8; once one of them leaves ASCII the dataset must say so (DICOM PS3.3
    // C.12.1.1.2).
    if (WvfUtils::holdsNonAsciiText(item) && m_specificCharacterSet.putOFStringArray("ISO_IR 192").good())
        m_specificCharacterSetSet = true;
    OFCondition result = EC_Normal;
    WvfUtils::addElementToDataset(result, item, new DcmUniqueIdentifier(m_sopClassUID));
    WvfUtils::addElementToDataset(result, item, new DcmUniqueIdentifier(m_sopInstanceUID));
    if (m_specificCharacterSetSet)
        WvfUtils::addElementToDataset(result, item, new DcmCodeString(m_specificCharacterSet));
    if (m_instanceCreationDateSet)
        WvfUtils::addElementToDataset(result, item, new DcmDate(m_instanceCreationDate));
    if (m_instanceCreationTimeSet)
        WvfUtils::addElementToDataset(result, item, new DcmTime(m_instanceCreationTime));
    if (m_instanceCreatorUIDSet)
        WvfUtils::addElementToDataset(result, item, new DcmUniqueIdentifier(m_instanceCreatorUID));
    // DICOM wants this sequence to be present but lets it be empty (type 2), so an empty one meets
    // the requirement. It replaces one that is already in the dataset.
    if (item != NULL)
        item->insertEmptyElement(DCM_AcquisitionContextSequence, OFTrue);
    return result;
}

// On a bad result the group has not been taken over and the caller must still free it.
OFCondition WvfWaveform::addMultiplexGroup(WvfMplxGroup* group, const unsigned long& position)
{
    if (group == NULL)
        return EC_IllegalParameter;
    if (position > m_groups.size())
        return makeWvfError("Index out of bounds");
    if (position == 0)
    {
        m_groups.push_back(group);
        return EC_Normal;
    }
    // The iterator starts at position 1, so it takes position - 1 steps. With 3 groups and
    // position 2 it moves once, to the second group; the new group goes in before it and becomes
    // the second of 4.
    OFListIterator(WvfMplxGroup*) it = m_groups.begin();
    for (unsigned long i = 1; i < position; ++i)
        ++it;
    m_groups.insert(it, group);
    return EC_Normal;
}

WvfMplxGroup* WvfWaveform::getMultiplexGroup(const unsigned long& index)
{
    // The test for an empty list is needed for index 0, which is not greater than a size of 0 and
    // would otherwise lead to reading past the end.
    if (m_groups.empty() || index > m_groups.size())
        return NULL;
    // The index becomes a number of steps from the front: 0 and 1 give 0 steps, 3 gives 2 steps
    // and so the third group.
    unsigned long position = index == 0 ? 0 : index - 1;
    OFListIterator(WvfMplxGroup*) it = m_groups.begin();
    while (position-- > 0)
        ++it;
    return *it;
}

// The pointer leads into this object: it is valid as long as the waveform lives and must not be
// deleted.
WvfAnnotationModule* WvfWaveform::getAnnotationModule()
{
    return &m_annotation;
}

// The getters and setters of the SOP values hand an element together with its flag to a shared
// helper, so the two must always be passed as the matching pair.
bool WvfWaveform::getSOPClassUID(OFString& value)
{
    return wvfGetValue(m_sopClassUID, m_sopClassUIDSet, value);
}

OFCondition WvfWaveform::setSOPClassUID(const OFString& value)
{
    return wvfSetValue(m_sopClassUID, m_sopClassUIDSet, value);
}

bool WvfWaveform::getSOPInstanceUID(OFString& value)
{
    return wvfGetValue(m_sopInstanceUID, m_sopInstanceUIDSet, value);
}

OFCondition WvfWaveform::setSOPInstanceUID(const OFString& value)
{
    return wvfSetValue(m_sopInstanceUID, m_sopInstanceUIDSet, value);
}

OFCondition WvfWaveform::setInstanceCreationDate(const OFString& value)
{
    return wvfSetValue(m_instanceCreationDate, m_instanceCreationDateSet, value);
}

OFCondition WvfWaveform::setInstanceCreationTime(const OFString& value)
{
    return wvfSetValue(m_instanceCreationTime, m_instanceCreationTimeSet, value);
}

// The name goes to the person identification macro and not to the equipment module. read() does
// not fill that macro, so the name comes only from this setter.
OFCondition WvfWaveform::setInstitutionName(const OFString& value)
{
    return m_personIdentification.setInstitutionName(value);
}

// From here on the accessors pass the call on to the module that holds the value. A value set
// through them appears in a dataset only with the next write().
bool WvfWaveform::getPatientName(OFString& value)
{
    return m_patient.getPatientName(value);
}
OFCondition WvfWaveform::setPatientName(const OFString& value)
{
    return m_patient.setPatientName(value);
}
bool WvfWaveform::getPatientID(OFString& value)
{
    return m_patient.getPatientID(value);
}
OFCondition WvfWaveform::setPatientID(const OFString& value)
{
    return m_patient.setPatientID(value);
}
bool WvfWaveform::getPatientBirthDate(OFString& value)
{
    return m_patient.getPatientBirthDate(value);
}
OFCondition WvfWaveform::setPatientBirthDate(const OFString& value)
{
    return m_patient.setPatientBirthDate(value);
}
bool WvfWaveform::getPatientSex(OFString& value)
{
    return m_patient.getPatientSex(value);
}
OFCondition WvfWaveform::setPatientSex(const OFString& value)
{
    return m_patient.setPatientSex(value);
}
bool WvfWaveform::getResponsiblePerson(OFString& value)
{
    return m_patient.getResponsiblePerson(value);
}
OFCondition WvfWaveform::setResponsiblePerson(const OFString& value)
{
    return m_patient.setResponsiblePerson(value);
}
OFCondition WvfWaveform::setResponsiblePersonRole(const OFString& value)
{
    return m_patient.setResponsiblePersonRole(value);
}
// Replaces the study UID made in the constructor. It is needed when the object is to join an
// existing study; otherwise each new object starts a study of its own.
OFCondition WvfWaveform::setStudyInstanceUID(const OFString& value)
{
    return m_study.setStudyInstanceUID(value);
}
bool WvfWaveform::getStudyDate(OFString& value)
{
    return m_study.getStudyDate(value);
}
OFCondition WvfWaveform::setStudyDate(const OFString& value)
{
    return m_study.setStudyDate(value);
}
bool WvfWaveform::getStudyTime(OFString& value)
{
    return m_study.getStudyTime(value);
}
OFCondition WvfWaveform::setStudyTime(const OFString& value)
{
    return m_study.setStudyTime(value);
}
OFCondition WvfWaveform::setReferringPhysicianName(const OFString& value)
{
    return m_study.setReferringPhysicianName(value);
}
bool WvfWaveform::getStudyID(OFString& value)
{
    return m_study.getStudyID(value);
}
OFCondition WvfWaveform::setStudyID(const OFString& value)
{
    return m_study.setStudyID(value);
}
bool WvfWaveform::getAccessionNumber(OFString& value)
{
    return m_study.getAccessionNumber(value);
}
OFCondition WvfWaveform::setAccessionNumber(const OFString& value)
{
    return m_study.setAccessionNumber(value);
}
bool WvfWaveform::getModality(OFString& value)
{
    return m_series.getModality(value);
}
// Replaces the placeholder "UNKNOWN" that the constructor stores when the series module has no
// modality.
OFCondition WvfWaveform::setModality(const OFString& value)
{
    return m_series.setModality(value);
}
bool WvfWaveform::getSeriesInstanceUID(OFString& value)
{
    return m_series.getSeriesInstanceUID(value);
}
// Replaces the UID made in the constructor, for an object that belongs to an existing series.
OFCondition WvfWaveform::setSeriesInstanceUID(const OFString& value)
{
    return m_series.setSeriesInstanceUID(value);
}
OFCondition WvfWaveform::setSeriesNumber(const OFString& value)
{
    return m_series.setSeriesNumber(value);
}
OFCondition WvfWaveform::setManufacturer(const OFString& value)
{
    return m_equipment.setManufacturer(value);
}

// The base constructor has already filled in the default values.
EcgWaveForm::EcgWaveForm() {}

EcgWaveForm::~EcgWaveForm() {}
