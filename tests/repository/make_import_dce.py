#!/usr/bin/python3
# Makes General ECG DICOM files for the import tests with pydicom: one file per argument
# "file|Patient's Name|Patient ID|Study Date|Study Time|Birth Date|Sex", six leads of 1000 samples at 500 Hz.
import math
import os
import sys

import numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

SOP = "1.2.840.10008.5.1.4.1.1.9.1.2"
SCP = {"I": "5.6.3-9-1", "II": "5.6.3-9-2", "III": "5.6.3-9-61", "aVR": "5.6.3-9-62", "aVL": "5.6.3-9-63",
       "aVF": "5.6.3-9-64"}

out = sys.argv[1]
for entry in sys.argv[2:]:
    name, pname, pid, sdate, stime, birth, sex = entry.split("|")
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = SOP
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID = SOP
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.Modality = "ECG"
    ds.PatientName = pname
    ds.PatientID = pid
    ds.PatientBirthDate = birth
    ds.PatientSex = sex
    ds.StudyDate = sdate
    ds.StudyTime = stime
    ds.AccessionNumber = "ACC-" + name
    ds.Manufacturer = "Other cart"
    n = 1000
    t = np.arange(n) / 500.0
    lead_i = 800.0 * np.sin(2 * math.pi * 5.0 * t)
    lead_ii = 1200.0 * np.sin(2 * math.pi * 3.0 * t + 0.5)
    values = {"I": lead_i, "II": lead_ii, "III": lead_ii - lead_i, "aVR": -(lead_i + lead_ii) / 2,
              "aVL": lead_i - lead_ii / 2, "aVF": lead_ii - lead_i / 2}
    group = Dataset()
    group.MultiplexGroupTimeOffset = "0"
    group.WaveformOriginality = "ORIGINAL"
    group.NumberOfWaveformChannels = 6
    group.NumberOfWaveformSamples = n
    group.SamplingFrequency = "500"
    channels = []
    columns = []
    for lead in ["I", "II", "III", "aVR", "aVL", "aVF"]:
        ch = Dataset()
        src = Dataset()
        src.CodeValue = SCP[lead]
        src.CodingSchemeDesignator = "SCPECG"
        src.CodingSchemeVersion = "1.3"
        src.CodeMeaning = "Lead " + lead
        ch.ChannelSourceSequence = Sequence([src])
        ch.ChannelSensitivity = "1"
        unit = Dataset()
        unit.CodeValue = "uV"
        unit.CodingSchemeDesignator = "UCUM"
        unit.CodeMeaning = "microvolt"
        ch.ChannelSensitivityUnitsSequence = Sequence([unit])
        ch.ChannelSensitivityCorrectionFactor = "1"
        ch.ChannelBaseline = "0"
        ch.ChannelSampleSkew = "0"
        ch.WaveformBitsStored = 16
        channels.append(ch)
        columns.append(np.round(values[lead]))
    group.ChannelDefinitionSequence = Sequence(channels)
    group.WaveformBitsAllocated = 16
    group.WaveformSampleInterpretation = "SS"
    group.WaveformData = np.stack(columns, axis=1).astype("<i2").tobytes()
    ds.WaveformSequence = Sequence([group])
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(os.path.join(out, name), write_like_original=False)
