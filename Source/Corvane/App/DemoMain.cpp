#include "Corvane/App/DemoProject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

// Writes the demo project into the folder given (default: "demo" in the
// current folder) and prints the project file's path.
int main(int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const auto folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile(argv[1])
                                 : juce::File::getCurrentWorkingDirectory().getChildFile("demo");
    juce::String error;
    const auto project = Corvane::DemoProject::write(folder, error);
    if (project == juce::File())
    {
        std::fprintf(stderr, "%s\n", error.toRawUTF8());
        return 1;
    }
    std::printf("%s\n", project.getFullPathName().toRawUTF8());
    return 0;
}
