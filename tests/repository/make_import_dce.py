#!/usr/bin/python3
# Makes General ECG DICOM files for the import tests with pydicom: one file per argument
# "file|Patient's Name|Patient ID|Study Date|Study Time|Birth Date|Sex[|Sampling Frequency]", six leads of
# 1000 samples (at 500 Hz unless a rate is given).
import os
import sys

import numpy as np
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence

# The shared pieces live beside the other test support; no byte code is left in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from ecg_dicom import channel, lead_values, new_dataset  # noqa: E402

SOP = "1.2.840.10008.5.1.4.1.1.9.1.2"

out = sys.argv[1]
for entry in sys.argv[2:]:
    fields = entry.split("|")
    name, pname, pid, sdate, stime, birth, sex = fields[:7]
    rate = fields[7] if len(fields) > 7 else "500"
    ds = new_dataset(SOP)
    ds.PatientName = pname
    ds.PatientID = pid
    ds.PatientBirthDate = birth
    ds.PatientSex = sex
    ds.StudyDate = sdate
    ds.StudyTime = stime
    ds.AccessionNumber = "ACC-" + name
    ds.Manufacturer = "Other cart"
    n = 1000
    values = lead_values(500.0, n)
    group = Dataset()
    group.MultiplexGroupTimeOffset = "0"
    group.WaveformOriginality = "ORIGINAL"
    group.NumberOfWaveformChannels = 6
    group.NumberOfWaveformSamples = n
    group.SamplingFrequency = rate
    channels = []
    columns = []
    for lead in ["I", "II", "III", "aVR", "aVL", "aVF"]:
        ch = channel(lead, "1", "0")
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
