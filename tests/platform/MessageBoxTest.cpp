// Message-box routing and the scripted backend.
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"

#include <gtest/gtest.h>

// Sends both message-box functions to a scripted backend: a text queued with Expect gets its
// queued answer, any other gets IDCANCEL and is listed as unexpected.
TEST(MessageBox, ScriptedBackendAnswersQueuedTextsAndRecordsTheRest)
{
    ui::ScriptedMessageBoxes boxes;
    ui::SetMessageBoxBackend(&boxes);
    ui::CWinApp app("Mirovanta-Ecg");
    boxes.Expect("Continue ?", ui::IDNO);
    EXPECT_EQ(ui::AfxMessageBox("Continue ?", ui::MB_YESNO), ui::IDNO);
    EXPECT_EQ(ui::MessageBox("surprise", "Error", ui::MB_YESNO), ui::IDCANCEL);
    ui::SetMessageBoxBackend(nullptr);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    // AfxMessageBox takes no caption, so the application's name is used.
    EXPECT_EQ(boxes.Shown()[0].caption, "Mirovanta-Ecg");
    EXPECT_EQ(boxes.Unexpected(), std::vector<std::string>{"surprise"});
    EXPECT_TRUE(boxes.Unconsumed().empty());
}
