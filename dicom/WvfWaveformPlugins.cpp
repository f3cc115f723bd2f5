// The waveform object's conversions through the recording plug-ins.
#include "dcmwave/libsrc/wvfwave.h"
#include "dicom/WvfExportPluginPandrel.h"
#include "dicom/WvfImportPluginPandrel.h"

// The waveform hands itself to the plug-in as the target and returns its condition unchanged.
OFCondition WvfWaveform::importWaveform(WvfImportPluginPandrel* plugin, Fclass* source)
{
    if (plugin == NULL)
        return EC_IllegalCall;
    return plugin->importFile(source, this);
}

OFCondition WvfWaveform::exportWaveform(WvfExportPluginPandrel* plugin, Fclass* target)
{
    if (plugin == NULL)
        return EC_IllegalCall;
    // Here the waveform is the source and the recording the target.
    return plugin->exportFile(this, target);
}
