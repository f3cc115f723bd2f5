// Tests of the patient, study, series, equipment, identification and synchronization modules.
#include "LogCapture.h"
#include "dcmwave/libsrc/wvfequip.h"
#include "dcmwave/libsrc/wvfident.h"
#include "dcmwave/libsrc/wvfpat.h"
#include "dcmwave/libsrc/wvfser.h"
#include "dcmwave/libsrc/wvfstud.h"
#include "dcmwave/libsrc/wvfsync.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using mvtest::LogCapture;

// Checks how the module classes move attributes between DICOM items and their own state. The tests
// pass items to read(), then compare the return code, the captured log lines and what write() puts
// into a fresh item. In the study, series and identification tests, check(false) reports missing
// values and check(true) fills them in. The helper lists an item's tags in stored order; DcmItem
// keeps its elements sorted by tag, so expected lists are in ascending tag order, whatever the
// order of the setter calls.
std::vector<DcmTagKey> TagsOf(DcmItem& item)
{
    std::vector<DcmTagKey> tags;
    for (unsigned long i = 0; i < item.card(); ++i)
        tags.push_back(item.getElement(i)->getTag());
    return tags;
}

// Missing attributes are logged but do not make read() fail; a null item does, with
// EC_IllegalParameter.
TEST(WvfPatientModTest, MissingAttributesAreLoggedInOrder)
{
    DcmItem empty;
    LogCapture log;
    WvfPatientMod patient;
    EXPECT_EQ(EC_Normal, patient.read(&empty));
    const char* texts[] = {"WvfPatientMod: Attribute 'Patient's Name' not found in DICOM data",
                           "WvfPatientMod: Attribute 'Patient ID' not found in DICOM data",
                           "WvfPatientMod: Attribute 'Patient's Birth Date' not found in DICOM data",
                           "WvfPatientMod: Attribute 'Patient's Sex' not found in DICOM data",
                           "WvfPatientMod: Attribute 'Responsible Person Name' not found in DICOM data",
                           "WvfPatientMod: Attribute 'Responsible Person Role' not found in DICOM data"};
    int at = 0;
    for (const char* text : texts)
    {
        // The search starts at the line where the previous text was found, so a text logged too
        // early is missed and gives -1. Find() takes that -1 as 0 on the next round, so later
        // texts are still looked up after a failure.
        at = log.Find(text, at);
        EXPECT_GE(at, 0) << text;
    }
    OFString value;
    EXPECT_FALSE(patient.getPatientName(value));
    EXPECT_EQ(EC_IllegalParameter, patient.read(NULL));
}

// Five elements are written with zero length, so a reader sees them as present but without value.
// The role is left out because there is no responsible person.
TEST(WvfPatientModTest, WritesItsAttributesEvenWhenUnset)
{
    WvfPatientMod patient;
    DcmItem item;
    ASSERT_TRUE(patient.write(&item).good());
    const std::vector<DcmTagKey> expected = {DCM_PatientName, DCM_PatientID, DCM_PatientBirthDate,
                                             DCM_PatientSex, DCM_ResponsiblePerson};
    EXPECT_EQ(expected, TagsOf(item));
    for (unsigned long i = 0; i < item.card(); ++i)
        EXPECT_EQ(0u, item.getElement(i)->getLength());
}

TEST(WvfPatientModTest, ResponsiblePersonRoleOnlyWithAResponsiblePerson)
{
    WvfPatientMod withoutPerson;
    // Setting an empty name still writes the element, yet it does not count as a person, so the
    // role "OWNER" is dropped.
    withoutPerson.setResponsiblePerson("");
    withoutPerson.setResponsiblePersonRole("OWNER");
    DcmItem first;
    ASSERT_TRUE(withoutPerson.write(&first).good());
    EXPECT_TRUE(first.tagExists(DCM_ResponsiblePerson));
    EXPECT_FALSE(first.tagExists(DCM_ResponsiblePersonRole));

    WvfPatientMod withPerson;
    withPerson.setResponsiblePerson("^Anna");
    withPerson.setResponsiblePersonRole("OWNER");
    DcmItem second;
    ASSERT_TRUE(withPerson.write(&second).good());
    DcmElement* role = NULL;
    ASSERT_TRUE(second.findAndGetElement(DCM_ResponsiblePersonRole, role).good());
    EXPECT_EQ(EVR_CS, role->getVR());
    OFString value;
    role->getOFString(value, 0);
    EXPECT_EQ("OWNER", value);
}

TEST(WvfStudyModTest, WritesOnlyWhatWasSet)
{
    WvfStudyMod study;
    study.setStudyInstanceUID("1.2.3");
    study.setStudyDate("20240315");
    DcmItem item;
    ASSERT_TRUE(study.write(&item).good());
    const std::vector<DcmTagKey> expected = {DCM_StudyDate, DCM_StudyInstanceUID};
    EXPECT_EQ(expected, TagsOf(item));

    // A setter call with an empty string counts as set: the study ID is now written as an element
    // without value, whereas before the call it was absent.
    study.setStudyID("");
    DcmItem withEmpty;
    study.write(&withEmpty);
    EXPECT_TRUE(withEmpty.tagExists(DCM_StudyID));
    EXPECT_FALSE(withEmpty.tagExistsWithValue(DCM_StudyID));
}

TEST(WvfStudyModTest, CheckInventsAStudyInstanceUID)
{
    LogCapture log;
    WvfStudyMod study;
    EXPECT_FALSE(study.check(false));
    EXPECT_TRUE(log.Contains("WvfUtils: Missing type 1 attribute value for attribute StudyInstanceUID"));
    // An empty UID counts as missing, so check(true) replaces it instead of keeping it.
    study.setStudyInstanceUID("");
    EXPECT_TRUE(study.check(true));
    OFString uid;
    EXPECT_TRUE(study.getStudyInstanceUID(uid));
    // The rest of a generated UID varies from run to run, so just the prefix is compared; 0 means
    // the match is at the very start.
    EXPECT_EQ(0u, uid.find("1.2.276.0.7230010.3.1.2."));
}

TEST(WvfSeriesModTest, CheckInventsModalityAndSeriesUID)
{
    LogCapture log;
    WvfSeriesMod series;
    EXPECT_FALSE(series.check(false));
    EXPECT_TRUE(log.Contains("WvfUtils: Missing type 1 attribute value for attribute Modality"));
    EXPECT_TRUE(series.check(true));
    EXPECT_TRUE(
        log.Contains("WvfUtils: Inserted missing type 1 attribute value for attribute Modality: UNKNOWN"));
    OFString value;
    EXPECT_TRUE(series.getModality(value));
    EXPECT_EQ("UNKNOWN", value);
    EXPECT_TRUE(series.getSeriesInstanceUID(value));
    EXPECT_EQ(0u, value.find("1.2.276.0.7230010.3.1.3."));

    DcmItem item;
    item.putAndInsertString(DCM_Modality, "ECG");
    item.putAndInsertString(DCM_Laterality, "R");
    // A separate object is read here, so the modality invented in series cannot influence the
    // "ECG" comparison.
    WvfSeriesMod read;
    ASSERT_TRUE(read.read(&item).good());
    EXPECT_TRUE(log.Contains("WvfSeriesMod: Attribute 'Series Number' not found in DICOM data"));
    EXPECT_TRUE(read.getModality(value));
    EXPECT_EQ("ECG", value);
    DcmItem out;
    read.write(&out);
    EXPECT_TRUE(out.tagExists(DCM_Laterality));
}

TEST(WvfEquipmentModTest, ReadAndWrite)
{
    LogCapture log;
    DcmItem empty;
    WvfEquipmentMod equipment;
    EXPECT_TRUE(equipment.read(&empty).good());
    EXPECT_TRUE(log.Contains("WvfEquipmentMod: Attribute 'Manufacturer' not found in DICOM data"));
    DcmItem none;
    // Reading an item without attributes leaves nothing marked for writing; unlike the patient
    // module, this one writes no empty elements.
    equipment.write(&none);
    EXPECT_EQ(0u, none.card());
    equipment.setManufacturer("Talvo Telemedicine");
    DcmItem out;
    ASSERT_TRUE(equipment.write(&out).good());
    OFString value;
    out.findAndGetOFString(DCM_Manufacturer, value);
    EXPECT_EQ("Talvo Telemedicine", value);
    EXPECT_TRUE(equipment.check(false));
}

TEST(WvfIdentModTest, CheckInventsIdentificationValues)
{
    LogCapture log;
    WvfIdentMod ident;
    DcmDataset empty;
    ASSERT_TRUE(ident.read(&empty).good());
    EXPECT_TRUE(log.Contains("WvfIdentMod:Warning: Attribute 'Instance Number' not found in DICOM data"));
    EXPECT_TRUE(log.Contains("WvfIdentMod: Attribute 'Acquisition Date Time' not found in DICOM data"));
    // Drops the lines logged by read(), so the next expectations see the messages of check()
    // alone.
    log.Clear();
    EXPECT_FALSE(ident.check(false));
    EXPECT_TRUE(log.Contains("InstanceNumber"));
    EXPECT_FALSE(log.Contains("ContentDate"));
    // check(false) must invent nothing: the write after it yields an empty dataset, while the one
    // after check(true) holds the values.
    DcmDataset none;
    ASSERT_TRUE(ident.write(&none).good());
    EXPECT_EQ(0u, none.card());

    EXPECT_TRUE(ident.check(true));
    DcmDataset out;
    ASSERT_TRUE(ident.write(&out).good());
    OFString value;
    out.findAndGetOFString(DCM_InstanceNumber, value);
    EXPECT_EQ("1", value);
    out.findAndGetOFString(DCM_ContentDate, value);
    // Date and time come from the clock, so the test compares lengths: 8 for YYYYMMDD, 6 for
    // HHMMSS, and 14 for both together.
    EXPECT_EQ(8u, value.length());
    out.findAndGetOFString(DCM_ContentTime, value);
    EXPECT_EQ(6u, value.length());
    out.findAndGetOFString(DCM_AcquisitionDateTime, value);
    EXPECT_EQ(14u, value.length());
}

TEST(WvfIdentModTest, ReferencedInstancesRoundTrip)
{
    DcmDataset dataset;
    const char* instances[] = {"1.2.3.1", "1.2.3.2"};
    for (int i = 0; i < 2; ++i)
    {
        DcmItem* item = NULL;
        dataset.findOrCreateSequenceItem(DCM_ReferencedInstanceSequence, item, i);
        // The second item gets an empty class UID to show that read() still accepts it and write()
        // leaves the element out.
        item->putAndInsertString(DCM_ReferencedSOPClassUID, i == 0 ? "1.2.840.10008.5.1.4.1.1.9.1.2" : "");
        item->putAndInsertString(DCM_ReferencedSOPInstanceUID, instances[i]);
        for (int p = 0; p < 3; ++p)
        {
            DcmItem* code = NULL;
            item->findOrCreateSequenceItem(DCM_PurposeOfReferenceCodeSequence, code, p);
            if (p != 1) // a code without value still reads; its flags tell what it lacks
                code->putAndInsertString(DCM_CodeValue, "P");
        }
    }
    WvfIdentMod ident;
    ASSERT_TRUE(ident.read(&dataset).good());
    DcmDataset out;
    ASSERT_TRUE(ident.write(&out).good());
    DcmSequenceOfItems* sequence = NULL;
    ASSERT_TRUE(out.findAndGetSequence(DCM_ReferencedInstanceSequence, sequence).good());
    ASSERT_EQ(2u, sequence->card());
    OFString value;
    sequence->getItem(1)->findAndGetOFString(DCM_ReferencedSOPInstanceUID, value);
    EXPECT_EQ("1.2.3.2", value);
    EXPECT_FALSE(sequence->getItem(1)->tagExists(DCM_ReferencedSOPClassUID));
    EXPECT_TRUE(sequence->getItem(0)->tagExists(DCM_ReferencedSOPClassUID));
    DcmSequenceOfItems* purposes = NULL;
    ASSERT_TRUE(
        sequence->getItem(0)->findAndGetSequence(DCM_PurposeOfReferenceCodeSequence, purposes).good());
    // The middle code has no value, yet it is not dropped: three codes go in and three come out.
    EXPECT_EQ(3u, purposes->card());
}

// Without a frame of reference UID, read() succeeds but takes nothing over, so the trigger in the
// first dataset does not reach the output.
TEST(WvfSynchronizationModuleTest, ReadsOnlyWithFrameOfReference)
{
    DcmDataset without;
    without.putAndInsertString(DCM_SynchronizationTrigger, "NO TRIGGER");
    WvfSynchronizationModule module;
    ASSERT_TRUE(module.read(&without).good());
    DcmDataset nothing;
    ASSERT_TRUE(module.write(&nothing).good());
    EXPECT_EQ(0u, nothing.card());

    DcmDataset all;
    all.putAndInsertString(DCM_SynchronizationFrameOfReferenceUID, "1.2.3");
    all.putAndInsertString(DCM_SynchronizationTrigger, "NO TRIGGER");
    all.putAndInsertString(DCM_TriggerSourceOrType, "x");
    all.putAndInsertUint16(DCM_SynchronizationChannel, 1, 0); // one value instead of two
    all.putAndInsertString(DCM_AcquisitionTimeSynchronized, "Y");
    all.putAndInsertString(DCM_TimeSource, "NTP");
    all.putAndInsertString(DCM_TimeDistributionProtocol, "NTP");
    all.putAndInsertString(DCM_NTPSourceAddress, "127.0.0.1");
    LogCapture log;
    ASSERT_TRUE(module.read(&all).good());
    // The wrong number of channel values is logged but does not reject the element; it appears in
    // the expected list below.
    EXPECT_TRUE(log.Contains("SynchronizationChannel VM != 2"));
    EXPECT_TRUE(module.isAcquisitionTimeSynchronized());
    DcmDataset out;
    ASSERT_TRUE(module.write(&out).good());
    // Trigger source, time source, distribution protocol and NTP address were in the input but are
    // not written back.
    const std::vector<DcmTagKey> expected = {DCM_SynchronizationTrigger, DCM_SynchronizationChannel,
                                             DCM_AcquisitionTimeSynchronized,
                                             DCM_SynchronizationFrameOfReferenceUID};
    EXPECT_EQ(expected, TagsOf(out));
    EXPECT_TRUE(module.check(false));
}

} // namespace
