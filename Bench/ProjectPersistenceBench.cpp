#include "BenchProjects.h"

#include "Corvane/Project/Persistence/ProjectEngine.h"
#include "Corvane/Project/Persistence/ProjectInputSecurity.h"
#include "Corvane/Project/Persistence/StateStoreProjectPersistence.h"

#include <benchmark/benchmark.h>

namespace
{
using Persistence = CorvaneStore::StateStoreProjectPersistence;

// An engine with a track in every slot and no hosted plug-ins: the figures
// are those of the document, its text and the file.
class BenchEngine : public ProjectPersistence::ProjectEngine
{
public:
    bool hasTrack(int index) const override { return index >= 0 && index < 128; }
    int slotCount(ProjectPersistence::PluginSlotKind kind, int) const override
    {
        return kind == ProjectPersistence::PluginSlotKind::instrument ? 1 : 0;
    }
    ProjectPersistence::PluginSlotView slotView(const ProjectPersistence::PluginSlotAddress&) const override
    {
        return {};
    }
    juce::CriticalSection& engineMutex() override { return mutex; }
    void beginLoad() override {}
    void buildFromState(CorvaneStore::AppState&, const ProjectPersistence::BuildOptions&,
                        ProjectPersistence::LoadIssues*) override
    {
    }
    void installPlugin(const ProjectPersistence::PluginSlotAddress&,
                       std::unique_ptr<juce::AudioPluginInstance>, const juce::PluginDescription&) override
    {
    }
    void markPluginFailed(const ProjectPersistence::PluginSlotAddress&, const juce::PluginDescription&,
                          const juce::String&) override
    {
    }
    void finishLoad(CorvaneStore::AppState&, bool, ProjectPersistence::LoadIssues*,
                    const std::function<void(const juce::String&)>&) override
    {
    }
    void endLoad() override {}

private:
    juce::CriticalSection mutex;
};

juce::File benchFile()
{
    static const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                 .getChildFile("corvane-bench-project")
                                 .getChildFile("large.corv");
    file.getParentDirectory().createDirectory();
    return file;
}

// The 128-track, 2,000-clip project saved with the atomic file replacement.
void BM_ProjectSaveLarge(benchmark::State& state)
{
    const auto project = CorvaneBench::makeLargeProject();
    BenchEngine engine;
    for (auto _ : state)
        benchmark::DoNotOptimize(Persistence::saveProject(benchFile(), project, engine, nullptr).wasOk());
    state.counters["bytes"] = static_cast<double>(benchFile().getSize());
}
BENCHMARK(BM_ProjectSaveLarge)->Unit(benchmark::kMillisecond)->Iterations(5);

// Read, checked, screened and decoded (the engine side does nothing here).
void BM_ProjectLoadLarge(benchmark::State& state)
{
    const auto project = CorvaneBench::makeLargeProject();
    BenchEngine engine;
    Persistence::saveProject(benchFile(), project, engine, nullptr);
    juce::AudioPluginFormatManager formats;
    for (auto _ : state)
    {
        CorvaneStore::AppState loaded;
        ProjectPersistence::LoadIssues issues;
        benchmark::DoNotOptimize(
            Persistence::loadProject(benchFile(), loaded, engine, formats, &issues, {}, nullptr, true, true)
                .wasOk());
    }
}
BENCHMARK(BM_ProjectLoadLarge)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
