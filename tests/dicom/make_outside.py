#!/usr/bin/python3
# Makes DICOM ECG files as other systems write them (pydicom, not the program's writer) into a folder.
# Leads I and II are sines of known amplitude in microvolts; III = II - I. Each file's samples encode
# those values through its own sensitivity, baseline and units.
import os
import sys

import numpy as np
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence

# The shared pieces live beside the other test support; no byte code is left in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from ecg_dicom import channel, lead_values, new_dataset  # noqa: E402

out = sys.argv[1]


def base(sop):
    ds = new_dataset(sop)
    ds.PatientName = "Other^Bello"
    ds.PatientID = "EXT-1"
    ds.PatientBirthDate = "20150304"
    ds.StudyDate = "20150304"
    ds.StudyTime = "101500.250"
    ds.Manufacturer = "Other cart"
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    return ds


def ecg(name, rate, n, leads, interpretation="SS", sensitivity=1.0, baseline=0.0, units=("uV", "microvolt"),
        coded=True, notes=(), sop="1.2.840.10008.5.1.4.1.1.9.1.1"):
    ds = base(sop)
    values = lead_values(rate, n)
    group = Dataset()
    group.MultiplexGroupTimeOffset = "0"
    group.WaveformOriginality = "ORIGINAL"
    group.NumberOfWaveformChannels = len(leads)
    group.NumberOfWaveformSamples = n
    group.SamplingFrequency = str(rate)
    channels = []
    columns = []
    for lead in leads:
        ch = channel(lead, str(sensitivity), str(baseline), units, coded)
        channels.append(ch)
        scale = {"uV": 1.0, "mV": 1000.0}[units[0]]
        v = values.get(lead, values["II"] * 0.3)
        columns.append(np.round((v / scale - baseline) / sensitivity))
    group.ChannelDefinitionSequence = Sequence(channels)
    group.WaveformBitsAllocated = 16
    group.WaveformSampleInterpretation = interpretation
    data = np.stack(columns, axis=1)
    dtype = "<i2" if interpretation == "SS" else "<u2"
    group.WaveformData = data.astype(dtype).tobytes()
    ds.WaveformSequence = Sequence([group])
    items = []
    for text, position, value, concept in notes:
        item = Dataset()
        if concept:
            code = Dataset()
            code.CodeValue = "8867-4"
            code.CodingSchemeDesignator = "LN"
            code.CodeMeaning = "Heart rate"
            item.ConceptNameCodeSequence = Sequence([code])
        else:
            item.UnformattedTextValue = text
        item.ReferencedWaveformChannels = [1, 2]
        item.NumericValue = str(value)
        item.TemporalRangeType = "POINT"
        item.ReferencedSamplePositions = position
        items.append(item)
    if items:
        ds.WaveformAnnotationSequence = Sequence(items)
    ds.save_as(os.path.join(out, name), write_like_original=False)
    return ds


twelve = ["I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6"]
# Beats at 1000 Hz positions; one measured value under a concept name.
ecg("twelve_1000.dce", 1000, 10000, twelve,
    notes=[("R", 1000, 812, False), ("R", 1800, 800, False), ("HR", 2000, 74, True), ("R", 2600, 790, False)])
ecg("two_250.dce", 250, 2500, ["I", "II"], coded=False, notes=[("R", 0, 900, False), ("R", 250, 905, False)])
ecg("unsigned.dce", 500, 2000, ["I", "II", "III"], interpretation="US", baseline=-32768.0)
ecg("scaled.dce", 500, 2000, ["II", "I", "III"], sensitivity=2.5, baseline=100.0)
ecg("millivolt.dce", 500, 2000, ["I", "II", "III"], sensitivity=0.005, units=("mV", "millivolt"))
ecg("one_channel.dce", 500, 1000, ["II"], coded=False)

# Rates no ECG has (refused before anything is allocated for them), and the edges of the band.
for name, rate in [("rate_1e9.dce", 1e9), ("rate_0.001.dce", 0.001), ("rate_negative.dce", -500),
                   ("rate_25000.dce", 25000), ("rate_49.dce", 49.9)]:
    ecg(name, rate, 100, ["I", "II", "III"])
ecg("rate_50.dce", 50, 100, ["II"], coded=False)
ecg("rate_20000.dce", 20000, 40000, ["II"], coded=False)

# Attributes written by a writer that did not know them: UN in Explicit VR.
ds = ecg("un_encoded.dce", 1000, 4000, ["I", "II", "III"])
group = ds.WaveformSequence[0]
group["SamplingFrequency"].VR = "UN"
group["SamplingFrequency"].value = b"1000"
for ch in group.ChannelDefinitionSequence:
    ch["ChannelSensitivity"].VR = "UN"
    ch["ChannelSensitivity"].value = b"1 "
ds.save_as(os.path.join(out, "un_encoded.dce"), write_like_original=False)

# A sound, not an ECG.
audio = base("1.2.840.10008.5.1.4.1.1.9.4.1")
audio.Modality = "AU"
g = Dataset()
g.MultiplexGroupTimeOffset = "0"
g.WaveformOriginality = "ORIGINAL"
g.NumberOfWaveformChannels = 1
g.NumberOfWaveformSamples = 100
g.SamplingFrequency = "8000"
ch = Dataset()
ch.WaveformBitsStored = 8
ch.ChannelSampleSkew = "0"
g.ChannelDefinitionSequence = Sequence([ch])
g.WaveformBitsAllocated = 8
g.WaveformSampleInterpretation = "UB"
g.WaveformData = bytes(range(100))
audio.WaveformSequence = Sequence([g])
audio.save_as(os.path.join(out, "audio.dce"), write_like_original=False)

with open(os.path.join(out, "not_dicom.dce"), "w") as f:
    f.write("this is no DICOM file\n")
