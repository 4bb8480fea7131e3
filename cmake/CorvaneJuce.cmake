# JUCE's modules are compiled once, into one static library that every
# Corvane target links. Consumers get the include paths and definitions
# through the interface of CorvaneJuce, never the module sources.

set(CORVANE_JUCE_MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_graphics
    juce_gui_basics
    juce_gui_extra
    juce_opengl
    juce_audio_basics
    juce_audio_devices
    juce_audio_formats
    juce_audio_processors
    juce_audio_utils
    juce_dsp
    juce_cryptography)

add_library(CorvaneJuce STATIC)

set(_corvane_juce_module_targets)
foreach(_module IN LISTS CORVANE_JUCE_MODULES)
    list(APPEND _corvane_juce_module_targets juce::${_module})
endforeach()

target_link_libraries(CorvaneJuce
    PRIVATE ${_corvane_juce_module_targets}
    PUBLIC juce::juce_recommended_config_flags)

target_compile_definitions(CorvaneJuce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_DARK_SPLASH_SCREEN=1
        JUCE_REPORT_APP_USAGE=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_APPLICATION_NAME_STRING="Corvane"
        JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}")

# Re-export what the module targets give their users: include paths and
# the JUCE_MODULE_AVAILABLE_* definitions.
target_include_directories(CorvaneJuce SYSTEM
    INTERFACE $<TARGET_PROPERTY:CorvaneJuce,INCLUDE_DIRECTORIES>)
target_compile_definitions(CorvaneJuce
    INTERFACE $<TARGET_PROPERTY:CorvaneJuce,COMPILE_DEFINITIONS>)

set_target_properties(CorvaneJuce PROPERTIES POSITION_INDEPENDENT_CODE ON)

# Debian's JUCE takes these codecs from the system instead of its own copies.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CORVANE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    libpng libjpeg flac vorbis vorbisenc vorbisfile ogg zlib freetype2 fontconfig alsa gl)
target_link_libraries(CorvaneJuce PUBLIC PkgConfig::CORVANE_SYSTEM_LIBS)
