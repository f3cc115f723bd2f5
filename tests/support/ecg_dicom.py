# Pieces of DICOM ECG files as other systems write them (pydicom, not the program's writer), shared by the
# scripts that make such files for the tests.
import math

import numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

# Leads as SCP-ECG codes them.
SCP = {"I": "5.6.3-9-1", "II": "5.6.3-9-2", "III": "5.6.3-9-61", "aVR": "5.6.3-9-62", "aVL": "5.6.3-9-63",
       "aVF": "5.6.3-9-64", "V1": "5.6.3-9-3", "V2": "5.6.3-9-4", "V3": "5.6.3-9-5", "V4": "5.6.3-9-6",
       "V5": "5.6.3-9-7", "V6": "5.6.3-9-8"}


def lead_values(rate, n):
    """Leads I and II as sines of known amplitude in microvolts, the limb leads made from them."""
    t = np.arange(n) / rate
    lead_i = 800.0 * np.sin(2 * math.pi * 5.0 * t)
    lead_ii = 1200.0 * np.sin(2 * math.pi * 3.0 * t + 0.5)
    return {"I": lead_i, "II": lead_ii, "III": lead_ii - lead_i, "aVR": -(lead_i + lead_ii) / 2,
            "aVL": lead_i - lead_ii / 2, "aVF": lead_ii - lead_i / 2}


def new_dataset(sop):
    """A dataset of the SOP class with its file meta and new instance, study and series UIDs."""
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = sop
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID = sop
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.Modality = "ECG"
    return ds


def channel(lead, sensitivity, baseline, units=("uV", "microvolt"), coded=True):
    """The definition of one lead's channel; sensitivity and baseline as the text the file holds."""
    ch = Dataset()
    if coded:
        src = Dataset()
        src.CodeValue = SCP.get(lead, "5.6.3-9-0")
        src.CodingSchemeDesignator = "SCPECG"
        src.CodingSchemeVersion = "1.3"
        src.CodeMeaning = "Lead " + lead
        ch.ChannelSourceSequence = Sequence([src])
    ch.ChannelSensitivity = sensitivity
    unit = Dataset()
    unit.CodeValue = units[0]
    unit.CodingSchemeDesignator = "UCUM"
    unit.CodeMeaning = units[1]
    ch.ChannelSensitivityUnitsSequence = Sequence([unit])
    ch.ChannelSensitivityCorrectionFactor = "1"
    ch.ChannelBaseline = baseline
    ch.ChannelSampleSkew = "0"
    ch.WaveformBitsStored = 16
    return ch
