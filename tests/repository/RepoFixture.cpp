// The repository test fixture.
#include "RepoFixture.h"

namespace repotest
{

void RepoTest::SetUp()
{
    state = std::make_unique<CEcgAppState>();
    RepoDataTest::SetUp();
}

void RepoTest::TearDown()
{
    RepoDataTest::TearDown();
    state.reset();
}

} // namespace repotest
