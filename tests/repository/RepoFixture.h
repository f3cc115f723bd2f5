// The repository data fixture with the application state the dialogs and commands read.
#pragma once

#include "repodata/RepoDataFixture.h"
#include "view/EcgAppState.h"

#include <memory>

namespace repotest
{

class RepoTest : public RepoDataTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<CEcgAppState> state;
};

} // namespace repotest
