#include "Corvane/Project/RemoteInputSecurity.h"

#include <gtest/gtest.h>

namespace
{
using namespace Corvane::RemoteInputSecurity;

juce::String nestedArrays(int levels, const juce::String& inner = "1")
{
    return juce::String::repeatedString("[", levels) + inner + juce::String::repeatedString("]", levels);
}

juce::var parsed(const char* json)
{
    return juce::JSON::parse(json);
}

struct Visit
{
    juce::String key, reference;
    std::optional<int> uniqueId;
};

std::vector<Visit> visitsOf(const juce::var& value)
{
    std::vector<Visit> visits;
    forEachPluginReference(value,
                           [&](juce::DynamicObject&, const juce::Identifier& key,
                               const juce::String& reference, std::optional<int> uniqueId)
                           {
                               visits.push_back({key.toString(), reference, uniqueId});
                               return true;
                           });
    return visits;
}

TEST(RemoteInputSecurity, NestingPrescanCountsBracketsOutsideStrings)
{
    EXPECT_TRUE(jsonNestingWithinLimit(nestedArrays(64), 64));
    EXPECT_FALSE(jsonNestingWithinLimit(nestedArrays(65), 64));
    EXPECT_TRUE(jsonNestingWithinLimit(nestedArrays(65), 65));

    const std::vector<std::pair<juce::String, bool>> cases{
        {"", true},
        {"{\"a\": [1, {\"b\": 2}]}", true},
        {"]", false},
        {"[]]", false},
        {"[", false},
        {"{]", true}, // kinds of brackets are not paired; the parser refuses such text
        {"[\"[[[\"]", true},
        {"['{{{']", true},
        {"[\"\\\"[[\"]", true},
        {"[\"\\\\\"]", true},
        {"[\"\\\\\"[]", false},
        {"[\"abc]", false},
        {"['it\"s']", true},
        {"[\"it's\"]", true},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(jsonNestingWithinLimit(text, 3), expected) << text;
}

TEST(RemoteInputSecurity, BoundedParseRefusesDeepTextBeforeParsing)
{
    const auto deepest = parseBoundedJson(nestedArrays(64));
    ASSERT_TRUE(deepest.isArray());
    EXPECT_TRUE(parseBoundedJson(nestedArrays(65)).isVoid());
    EXPECT_TRUE(parseBoundedJson(nestedArrays(64, "1") + "]").isVoid());
    EXPECT_TRUE(parseBoundedJson("{\"a\": }").isVoid());
    EXPECT_TRUE(parseBoundedJson("").isVoid());

    // Text a recursive parser could not survive is refused in one flat pass.
    EXPECT_FALSE(jsonNestingWithinLimit(nestedArrays(100000), 64));
    EXPECT_TRUE(parseBoundedJson(nestedArrays(100000)).isVoid());
    EXPECT_TRUE(parseBoundedJson(juce::String::repeatedString("{\"a\":", 100000)).isVoid());

    const auto value = parseBoundedJson("{\"name\": \"[{\", \"list\": [1, 2]}");
    EXPECT_EQ(value["name"].toString(), "[{");
    EXPECT_EQ(value["list"].size(), 2);
}

TEST(RemoteInputSecurity, WalkVisitsReferencesWithTheirUniqueIds)
{
    const auto value = parsed(R"({
        "tracks": [
            {"instrumentPluginPath": "/p/inst.vst3", "instrumentPluginUniqueId": 7, "pluginUniqueId": 99},
            {"effectPluginPath": "/p/fx.vst3", "pluginUniqueId": -2147483648},
            {"pluginPath": "", "pluginUniqueId": 1},
            {"desc": {"identifier": "VST3:abc", "id": 12, "pluginUniqueId": 5}},
            {"pluginPath": 5}
        ],
        "pluginPath": "/p/top.vst3"
    })");

    const auto visits = visitsOf(value);
    ASSERT_EQ(visits.size(), 5u);
    EXPECT_EQ(visits[0].key, "instrumentPluginPath");
    EXPECT_EQ(visits[0].uniqueId, 7);
    EXPECT_EQ(visits[1].key, "effectPluginPath");
    EXPECT_EQ(visits[1].uniqueId, std::numeric_limits<int>::min());
    EXPECT_EQ(visits[2].reference, "VST3:abc");
    EXPECT_EQ(visits[2].uniqueId, 12);
    EXPECT_EQ(visits[3].reference, "5"); // a number is offered as its text
    EXPECT_EQ(visits[3].uniqueId, 0);
    EXPECT_EQ(visits[4].reference, "/p/top.vst3");
}

TEST(RemoteInputSecurity, TrustNeedsAValidUniqueIdAndThePredicate)
{
    const auto trustAll = [](const juce::String&, int) { return true; };
    const std::vector<std::pair<const char*, bool>> ids{
        {"", true}, // missing: offered as 0
        {", \"pluginUniqueId\": null", true},
        {", \"pluginUniqueId\": 42", true},
        {", \"pluginUniqueId\": 42.0", true},
        {", \"pluginUniqueId\": 2147483647", true},
        {", \"pluginUniqueId\": 1.5", false},
        {", \"pluginUniqueId\": \"42\"", false},
        {", \"pluginUniqueId\": 4294967296", false},
        {", \"pluginUniqueId\": -2147483649", false},
        {", \"pluginUniqueId\": true", false},
        {", \"pluginUniqueId\": [1]", false},
        {", \"pluginUniqueId\": {}", false},
    };
    for (const auto& [idJson, trusted] : ids)
    {
        const auto value =
            parsed((juce::String("{\"pluginPath\": \"/p/x.vst3\"") + idJson + "}").toRawUTF8());
        EXPECT_EQ(hasOnlyTrustedPluginReferences(value, trustAll), trusted) << idJson;
    }

    std::vector<std::pair<juce::String, int>> offered;
    const auto onlyScanned = [&](const juce::String& reference, int uniqueId)
    {
        offered.emplace_back(reference, uniqueId);
        return reference == "/scanned/a.vst3";
    };
    EXPECT_TRUE(hasOnlyTrustedPluginReferences(
        parsed(
            R"([{"pluginPath": "/scanned/a.vst3"}, {"pluginPath": ""}, {"identifier": "/scanned/a.vst3", "id": 3}])"),
        onlyScanned));
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0], std::make_pair(juce::String("/scanned/a.vst3"), 0));
    EXPECT_EQ(offered[1], std::make_pair(juce::String("/scanned/a.vst3"), 3));

    EXPECT_FALSE(hasOnlyTrustedPluginReferences(
        parsed(R"({"a": {"b": [{"effectPluginPath": "/tmp/evil.so"}]}})"), onlyScanned));
    EXPECT_TRUE(hasOnlyTrustedPluginReferences(parsed(R"({"path": "/tmp/evil.so"})"), onlyScanned));
    EXPECT_FALSE(hasOnlyTrustedPluginReferences(parsed(R"({"pluginPath": "/p"})"), {}));
}

TEST(RemoteInputSecurity, WalkRefusesValuesNestedTooDeep)
{
    const auto trustAll = [](const juce::String&, int) { return true; };
    EXPECT_TRUE(hasOnlyTrustedPluginReferences(juce::JSON::parse(nestedArrays(64)), trustAll));
    EXPECT_FALSE(hasOnlyTrustedPluginReferences(juce::JSON::parse(nestedArrays(65)), trustAll));
    EXPECT_TRUE(hasOnlyTrustedPluginReferences(juce::JSON::parse(nestedArrays(65, "")), trustAll));
    EXPECT_FALSE(hasOnlyTrustedPluginReferences(juce::JSON::parse(nestedArrays(66, "")), trustAll));
    EXPECT_FALSE(hasOnlyTrustedPluginReferences(juce::var(1), trustAll, 65));

    // A value built in memory may even refer to itself; the walk still ends.
    auto* object = new juce::DynamicObject();
    juce::var self(object);
    object->setProperty("pluginPath", "/p/x.vst3");
    object->setProperty("self", self);
    int visits = 0;
    EXPECT_FALSE(
        forEachPluginReference(self, [&](juce::DynamicObject&, const juce::Identifier&, const juce::String&,
                                         std::optional<int>) { return ++visits > 0; }));
    EXPECT_EQ(visits, 65);
    object->removeProperty("self");
}

TEST(RemoteInputSecurity, VisitorMayChangeTheObjectAndStopTheWalk)
{
    auto value = parsed(R"([{"pluginPath": {"identifier": "/nested.vst3"}}, {"pluginPath": "//server/x.vst3"},
                           {"pluginPath": "/after.vst3"}])");
    std::vector<juce::String> seen;
    EXPECT_TRUE(forEachPluginReference(value,
                                       [&](juce::DynamicObject& holder, const juce::Identifier& key,
                                           const juce::String& reference, std::optional<int>)
                                       {
                                           seen.push_back(reference);
                                           if (reference.startsWith("Object")) // an object as text
                                               holder.setProperty(key, "");    // the changed value is walked
                                           return true;
                                       }));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], "//server/x.vst3");
    EXPECT_EQ(value[0]["pluginPath"].toString(), "");

    seen.clear();
    EXPECT_FALSE(forEachPluginReference(
        value,
        [&](juce::DynamicObject&, const juce::Identifier&, const juce::String& reference, std::optional<int>)
        {
            seen.push_back(reference);
            return !reference.startsWith("//");
        }));
    EXPECT_EQ(seen.size(), 1u);
}

TEST(RemoteInputSecurity, RestrictedMethods)
{
    const std::vector<std::pair<const char*, bool>> cases{
        {"test.audio.getState", true},
        {"tutorial.start", true},
        {"cloud.sync", true},
        {"cloud.", true},
        {"timeline.drag.gesture", true},
        {"ui.captureSurface", true},
        {"ui.compareImage", true},
        {"ui.browser.select", true},
        {"Test.audio.getState", false},
        {"timeline.gestures", false},
        {"timeline.gesture.begin", false},
        {"ui.browser.selectAll", false},
        {"transport.play", false},
        {"mytest.run", false},
        {"", false},
    };
    for (const auto& [method, restricted] : cases)
        EXPECT_EQ(isRestrictedRemoteMethod(method), restricted) << method;
}

TEST(RemoteInputSecurity, ProjectFileMustLieInsideTheFolderWithoutLinks)
{
    const auto root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("corvane-remote-" + juce::Uuid().toString());
    const auto projects = root.getChildFile("Projects");
    const auto outside = root.getChildFile("Outside");
    ASSERT_TRUE(projects.getChildFile("Sub").createDirectory());
    ASSERT_TRUE(outside.createDirectory());
    ASSERT_TRUE(outside.createSymbolicLink(projects.getChildFile("Linked"), true));
    ASSERT_TRUE(projects.getChildFile("a:b").createDirectory());

    const std::vector<std::pair<juce::String, bool>> cases{
        {"Song.corv", true},          {"Sub/Song.corv", true},         {"Sub/New/Song.CORV", true},
        {"Linked/Song.corv", false},  {"a:b/Song.corv", false},        {"Sub/Song.json", false},
        {"Sub/Song.corv.bak", false}, {"../Outside/Song.corv", false},
    };
    for (const auto& [relative, expected] : cases)
        EXPECT_EQ(isProjectFileInsideFolder(projects.getChildFile(relative), projects), expected) << relative;

    EXPECT_FALSE(isProjectFileInsideFolder(projects, projects));
    EXPECT_FALSE(isProjectFileInsideFolder(juce::File(), projects));
    root.deleteRecursively();
}
} // namespace
