// The waveform object: SOP Common values, the modules and the multiplex groups of one waveform instance.
#pragma once

#include "dcmwave/libsrc/wvfanno.h"
#include "dcmwave/libsrc/wvfequip.h"
#include "dcmwave/libsrc/wvfgroup.h"
#include "dcmwave/libsrc/wvfident.h"
#include "dcmwave/libsrc/wvfmacro.h"
#include "dcmwave/libsrc/wvfpat.h"
#include "dcmwave/libsrc/wvfser.h"
#include "dcmwave/libsrc/wvfstud.h"
#include "dcmwave/libsrc/wvfsync.h"

// Holds one DICOM waveform instance in memory and moves it between a dataset, a recording file and
// the calling program. A new object starts with default values and fresh UIDs; it is then filled
// from a dataset with read(), from a recording with importWaveform(), or through the setters.
// write() can check the content, and complete it on request, before it fills a dataset. The
// patient, study, series and other values live in module members that do their own reading,
// checking and writing, while this class fixes the order and collects the results. The groups with
// the samples belong to the object and are freed with it.
class Fclass;
class WvfImportPluginPandrel;
class WvfExportPluginPandrel;

class WvfWaveform
{
public:
    WvfWaveform();
    virtual ~WvfWaveform();
    // Copying is ruled out because the object owns its groups through plain pointers: two copies
    // would delete the same groups.
    WvfWaveform(const WvfWaveform&) = delete;
    WvfWaveform& operator=(const WvfWaveform&) = delete;

    // The caller keeps the dataset, which is not changed. A good result means that the groups were
    // read; it does not vouch for the other modules.
    virtual OFCondition read(DcmDataset* dataset);
    bool check(const bool& invent);
    // invent matters only together with doCheck, since it is used nowhere but in the check.
    OFCondition write(DcmDataset* dataset, const bool& doCheck, const bool& invent);

    // Conversions to and from a recording file; defined with the plug-ins (dicom library) so that the
    // waveform library itself knows no recording format.
    OFCondition importWaveform(WvfImportPluginPandrel* plugin, Fclass* source);
    OFCondition exportWaveform(WvfExportPluginPandrel* plugin, Fclass* target);

    // Takes ownership of the group. Position 0 appends, 1..count inserts before that 1-based position.
    OFCondition addMultiplexGroup(WvfMplxGroup* group, const unsigned long& position);
    // 1-based (0 is taken as 1); NULL beyond the count. The object keeps ownership.
    WvfMplxGroup* getMultiplexGroup(const unsigned long& index);
    WvfAnnotationModule* getAnnotationModule();

    bool getSOPClassUID(OFString& value);
    OFCondition setSOPClassUID(const OFString& value);
    bool getSOPInstanceUID(OFString& value);
    OFCondition setSOPInstanceUID(const OFString& value);
    OFCondition setInstanceCreationDate(const OFString& value);
    OFCondition setInstanceCreationTime(const OFString& value);
    OFCondition setInstitutionName(const OFString& value);
    bool getPatientName(OFString& value);
    OFCondition setPatientName(const OFString& value);
    bool getPatientID(OFString& value);
    OFCondition setPatientID(const OFString& value);
    bool getPatientBirthDate(OFString& value);
    OFCondition setPatientBirthDate(const OFString& value);
    bool getPatientSex(OFString& value);
    OFCondition setPatientSex(const OFString& value);
    bool getResponsiblePerson(OFString& value);
    OFCondition setResponsiblePerson(const OFString& value);
    OFCondition setResponsiblePersonRole(const OFString& value);
    OFCondition setStudyInstanceUID(const OFString& value);
    bool getStudyDate(OFString& value);
    OFCondition setStudyDate(const OFString& value);
    bool getStudyTime(OFString& value);
    OFCondition setStudyTime(const OFString& value);
    OFCondition setReferringPhysicianName(const OFString& value);
    bool getStudyID(OFString& value);
    OFCondition setStudyID(const OFString& value);
    bool getAccessionNumber(OFString& value);
    OFCondition setAccessionNumber(const OFString& value);
    bool getModality(OFString& value);
    OFCondition setModality(const OFString& value);
    bool getSeriesInstanceUID(OFString& value);
    OFCondition setSeriesInstanceUID(const OFString& value);
    OFCondition setSeriesNumber(const OFString& value);
    OFCondition setManufacturer(const OFString& value);

protected:
    // Neither of these two clears anything first: the groups are added to the list, and the values
    // go into the item as it stands.
    OFCondition readMultiplexGroups(DcmItem* item);
    OFCondition writeSOPCommon(DcmItem* item);
    void setDefaultValues();

private:
    DcmUniqueIdentifier m_sopClassUID;
    // Each of the SOP values has such a flag beside it. It tells a value that was set from an
    // element that merely exists, so an element must not be changed without its flag.
    bool m_sopClassUIDSet;
    DcmUniqueIdentifier m_sopInstanceUID;
    bool m_sopInstanceUIDSet;
    DcmCodeString m_specificCharacterSet;
    // Set while writing, as soon as a text in the dataset needs UTF-8, and not reset afterwards.
    bool m_specificCharacterSetSet;
    DcmDate m_instanceCreationDate;
    bool m_instanceCreationDateSet;
    DcmTime m_instanceCreationTime;
    bool m_instanceCreationTimeSet;
    DcmUniqueIdentifier m_instanceCreatorUID;
    bool m_instanceCreatorUIDSet;
    PersonIdentificationMacro m_personIdentification;
    WvfPatientMod m_patient;
    WvfStudyMod m_study;
    WvfSeriesMod m_series;
    WvfEquipmentMod m_equipment;
    WvfIdentMod m_identification;
    WvfAnnotationModule m_annotation;
    WvfSynchronizationModule m_synchronization;
    // Owned by this object. The order in the list is the order of the items in the Waveform
    // Sequence and the base for the 1-based positions.
    OFList<WvfMplxGroup*> m_groups;
};

// The General ECG waveform object the program creates.
class EcgWaveForm : public WvfWaveform
{
public:
    EcgWaveForm();
    ~EcgWaveForm() override;
};
