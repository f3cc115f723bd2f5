#!/usr/bin/python3
# Prints what pydicom decodes of a DICOM waveform file: per channel its source meaning and samples.
import sys
import pydicom

ds = pydicom.dcmread(sys.argv[1])
group = ds.WaveformSequence[0]
import numpy as np
raw = np.frombuffer(group.WaveformData, dtype='<i2').reshape(group.NumberOfWaveformSamples, group.NumberOfWaveformChannels)
print("rate", float(group.SamplingFrequency))
print("samples", int(group.NumberOfWaveformSamples))
print("channels", int(group.NumberOfWaveformChannels))
for k, ch in enumerate(group.ChannelDefinitionSequence):
    print("lead", ch.ChannelSourceSequence[0].CodeMeaning, " ".join(str(int(v)) for v in raw[:, k]))
for item in getattr(ds, "WaveformAnnotationSequence", []):
    print("note", item.UnformattedTextValue, int(item.ReferencedSamplePositions), float(item.NumericValue))
