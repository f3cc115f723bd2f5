// The view's Open & Manage ECG and Select & Manage Patient commands: run the dialog, then the view's side.
#pragma once

class CEcgView;

namespace repository
{

void OpenAndManageEcg(CEcgView& view);
void SelectAndManagePatient(CEcgView& view);

} // namespace repository
