// The document of an ECG child window; it holds nothing, the view owns the recording.
#pragma once

#include "platform/ui/Frame.h"

class CEcgDoc : public ui::CDocument
{
public:
    bool OnNewDocument() override;
    // The view keeps the recording: a document stores nothing and reads nothing.
    void Serialize(ui::CArchive& ar) override;
};
