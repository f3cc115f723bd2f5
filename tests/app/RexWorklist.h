// The worklist entry the PACS road tests give their peers: Rex of Anna Miller, accession ACC-77, an ECG
// scheduled for 2024-03-05, as dcmdump text.
#pragma once

namespace apptest
{

inline constexpr const char* kWorklistEntry =
    "(0008,0005) CS [ISO_IR 100]\n(0008,0050) SH [ACC-77]\n(0010,0010) PN [Miller^Rex]\n(0010,0020) LO "
    "[P-77]\n(0010,2297) PN [Miller^Anna]\n(0020,000d) UI [1.2.826.0.1.77]\n(0032,1060) LO [Resting ECG]\n"
    "(0040,0100) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n"
    "(0008,0060) CS [ECG]\n(0040,0002) DA [20240305]\n(0040,0020) CS [SCHEDULED]\n"
    "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";

} // namespace apptest
