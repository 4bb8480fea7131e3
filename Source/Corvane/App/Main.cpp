#include "Corvane/App/HeadlessRender.h"
#include "Corvane/Common/AppLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Until the application window exists, the program is its headless
// renderer: the five command words run it, anything else prints the usage.
int main(int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        if (const auto argument = juce::String::fromUTF8(argv[i]).trim(); argument.isNotEmpty())
            arguments.add(argument);

    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const auto settings = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                              .getChildFile("Corvane")
                              .getChildFile("settings.xml");
    Corvane::AppLog::setLevel(Corvane::AppLog::levelFromSettingsFile(settings));
    Corvane::AppLog::setVerboseRun(arguments.contains("--verbose", true));
    // What the libraries write through JUCE's logger goes to the debug log.
    Corvane::AppLog::ForwardingLogger logger;
    juce::Logger::setCurrentLogger(&logger);
    const struct LoggerReset
    {
        ~LoggerReset() { juce::Logger::setCurrentLogger(nullptr); }
    } loggerReset;

    if (!Corvane::HeadlessRender::isHeadlessCommand(arguments))
    {
        Corvane::HeadlessRender::printUsage();
        return 1;
    }
    return Corvane::HeadlessRender::run(arguments);
}
