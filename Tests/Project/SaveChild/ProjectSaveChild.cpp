// Saves the large project again and again over the file named on the command
// line, until it is killed; the save tests kill it in the middle of a write.
#include "BenchProjects.h"
#include "PersistenceFakes.h"

#include "Corvane/Project/Persistence/StateStoreProjectPersistence.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const juce::File target(juce::String::fromUTF8(argv[1]));
    auto state = CorvaneBench::makeLargeProject();
    PersistenceTest::FakeEngine engine;
    for (int round = 0;; ++round)
    {
        state.projectTitle = "round " + juce::String(round);
        if (CorvaneStore::StateStoreProjectPersistence::saveProject(target, state, engine, nullptr).failed())
            return 1;
        std::printf("saved %d\n", round);
        std::fflush(stdout);
    }
}
