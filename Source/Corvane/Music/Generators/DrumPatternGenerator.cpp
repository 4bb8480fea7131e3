#include "Corvane/Music/Generators/DrumPatternGenerator.h"

#include "Corvane/Common/AppLog.h"
#include "Corvane/Common/PropertyReaders.h"
#include "Corvane/Music/Generators/GeneratorNotes.h"
#include "Corvane/Music/MeterMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace Corvane
{
namespace
{
struct GrooveEntry
{
    const char* kick;
    const char* snare;
};

struct HatEntry
{
    const char* line;
    const char* second; // nullptr when the pattern has one line
};

struct PercussionEntry
{
    int note;
    const char* line;
    int secondNote;
    const char* second; // nullptr when the pattern has one line
};

struct DrumStyle
{
    const char* name;
    int variants; // built-in rule-played patterns offered before the table entries
    double swing; // the style's own off-beat delay in beats
    bool pickUps;
    std::array<GrooveEntry, 8> grooves;
    std::array<HatEntry, 6> hats;
    std::array<PercussionEntry, 6> percussion;
};

// Lines are sixteenth steps, four per beat; blanks only group them.
// clang-format off
constexpr std::array<DrumStyle, 20> drumStyles{{
    {"Rock", 4, 0.0, true,
     {{{"X... ..x. X... ....", ".... X... .... X..."},
       {"X.x. .... X.x. ....", ".... X... .... X..."},
       {"X... ..x. ..x. ....", ".... X... .... X..g"},
       {"X... x... X... x...", ".... X... .... X..."},
       {"X... ..x. X.x. ....", ".... X... .... X..."},
       {"X... .... X... ..x.", ".... X... .... X..."},
       {"X.x. ..x. X... ....", ".... X... .... X.g."},
       {"X... ..x. X... .... X... ..x. X.x. ..x.", ".... X... .... X... .... X... .... X..g"}}},
     {{{"X*x* X*x* X*x* X*x*", nullptr},
       {"x.x. x.x. x.x. x.o.", nullptr},
       {"r.r. r.r. r.r. r.r.", nullptr},
       {"o... o... o... o...", nullptr},
       {"C.x. x.x. x.x. x.x. x.x. x.x. x.x. x.o.", nullptr},
       {"x.x. x.o. x.x. x.o.", nullptr}}},
     {{{54, ".... x... .... x...", 0, nullptr},
       {56, "x... x... x... x...", 0, nullptr},
       {49, "X... .... .... .... .... .... .... ....", 0, nullptr},
       {39, ".... x... .... x...", 0, nullptr},
       {54, ".... x... .... x...", 70, "xgxg xgxg xgxg xgxg"},
       {47, ".... .... .... .... .... .... ..x. x...", 41, ".... .... .... .... .... .... .... ..xx"}}}},
    {"Electronic", 4, 0.0, true,
     {{{"X... ..x. ..x. ....", ".... X... .... X..."},
       {"X... X... X... X...", ".... X... .... X..."},
       {"X..x ..x. ..x. ....", ".... X... .... X..."},
       {"X... .... X.x. ....", ".... X... .... X.+."},
       {"X... ...x ..x. ....", ".... X... .... X..."},
       {"X..x ..x. X... ..x.", ".... X... .... X..."},
       {"X... X..x X... X...", ".... X... .... X..."},
       {"X.x. ..x. .x.. ..x.", ".... X... .... X..."}}},
     {{{"Xgxg Xgxg Xgxg Xgxg", nullptr},
       {"..o. ..o. ..o. ..o.", nullptr},
       {"xxx. xxx. xxx. xxxx", nullptr},
       {"xgog xgog xgog xgog", nullptr},
       {"xxox xxox xxox xxox", nullptr},
       {"..ox ..ox ..ox ..ox", nullptr}}},
     {{{39, ".... x... .... x...", 0, nullptr},
       {56, "..x. ..x. ..x. ..x.", 0, nullptr},
       {37, "...x ..x. ...x ..x.", 0, nullptr},
       {70, "xgxg xgxg xgxg xgxg", 0, nullptr},
       {39, ".... x... .... x.g.", 0, nullptr},
       {70, "Xgxg Xgxg Xgxg Xgxg", 0, nullptr}}}},
    {"HipHop", 4, 0.0, true,
     {{{"X... ...x ..x. ....", ".... X... .... X..."},
       {"X... .... ..xx ....", ".... X... .... X..."},
       {"X... ..x. .x.. ....", ".... X... .... X..g"},
       {"X..x .... ..x. ....", ".... X... .... X..."},
       {"X.x. .... ..x. ..x.", ".... X... .... X..."},
       {"X... ..xx .... .x..", ".... X... .... X..."},
       {"X... .x.. x... ..x.", ".... X..g .... X..."},
       {"X... ...x ..x. .... X.x. .... ..x. .x..", ".... X... .... X... .... X... .... X..g"}}},
     {{{"X*x* X*x* X*x* X*x*", nullptr},
       {"Xgxg Xgxg Xgxg Xgxg", nullptr},
       {"x.x. x.x. x.x. x.o.", nullptr},
       {"x.x. x.x. x.o. x.x.", nullptr},
       {"x.xx x.xx x.xx x.xx", nullptr},
       {"x.x. x.o. x.x. x.o.", nullptr}}},
     {{{39, ".... x... .... x...", 0, nullptr},
       {70, "xgxg xgxg xgxg xgxg", 0, nullptr},
       {37, ".... x... .... x...", 0, nullptr},
       {54, "x.x. x.x. x.x. x.x.", 0, nullptr},
       {39, ".... x... .... x..x", 0, nullptr},
       {37, ".... x... .... x...", 70, "..x. ..x. ..x. ..x."}}}},
    {"Pop", 4, 0.0, true,
     {{{"X... .... X.x. ....", ".... X... .... X..."},
       {"X... ..x. X... ..x.", ".... X... .... X..."},
       {"X... X... X... X...", ".... X... .... X..."},
       {"X..x .... X..x ....", ".... X... .... X..."},
       {"X... .... X... ....", ".... X... .... X..."},
       {"X... ..x. ..x. ....", ".... X... .... X..."},
       {"X.x. .... X... ..x.", ".... X... .... X..g"},
       {"X... ...x X... ....", ".... X... .... X.x."}}},
     {{{"X*x* X*x* X*x* X*x*", nullptr},
       {"Xgxg Xgxg Xgxg Xgxg", nullptr},
       {"x.o. x.o. x.o. x.o.", nullptr},
       {"x... x... x... x...", nullptr},
       {"Xxxx Xxxx Xxxx Xxxx", nullptr},
       {"C.x. x.x. x.x. x.x. x.x. x.x. x.x. x.o.", nullptr}}},
     {{{54, "xgXg xgXg xgXg xgXg", 0, nullptr},
       {39, ".... x... .... x...", 0, nullptr},
       {70, "xgxg xgxg xgxg xgxg", 0, nullptr},
       {56, "x... x... x... x...", 0, nullptr},
       {54, "x... x... x... x...", 0, nullptr},
       {54, ".... x... .... x...", 70, "xgxg xgxg xgxg xgxg"}}}},
    {"Funk", 0, 0.0, true,
     {{{"X... ..x. ..x. ....", ".... X..g .g.. X..g"},
       {"X.x. ..x. ..x. .x..", ".... X..g .g.g X..g"},
       {"X..x .... ..x. .x..", ".... X..g .... X.g."},
       {"X.x. .... x.x. ....", ".... X..g .g.. ..X."},
       {"X..x ..x. ..x. ..x.", ".... X..g .g.. X..g"},
       {"X... .x.x ..x. ....", ".g.. X..g .g.g X..."},
       {"X.xx .... ..x. .x..", ".... X..g .g.. X..g"},
       {"X... ..x. ..x. .... X.x. ..x. .x.. ..x.", ".... X..g .g.. X..g .... X..g .g.g X..."}}},
     {{{"Xgxg Xgxg Xgxg Xgxg", nullptr},
       {"xgxg xgxo xgxg xoxg", nullptr},
       {"x.x. x.x. x.x. x.o.", nullptr},
       {"x.o. x.o. x.o. x.o.", nullptr},
       {"xxox xxox xxox xxox", nullptr},
       {"xgXg xgXg xgXg xgXg", nullptr}}},
     {{{54, "xgXg xgXg xgXg xgXg", 0, nullptr},
       {39, ".... x... .... x...", 0, nullptr},
       {56, "x... x... x... x...", 0, nullptr},
       {63, ".... .... .... x.x.", 62, "g.g. x.g. g.g. ...."},
       {56, "x..x ..x. x..x ..x.", 0, nullptr},
       {63, "...x ..x. ...x ..x.", 62, "x.g. x... x.g. x..."}}}},
    {"Soul", 0, 0.0, true,
     {{{"X... .... X... ..x.", "x... X... x... X..."},
       {"X... ...x x... ....", ".... X... .... X..."},
       {"X... ..x. x... ..x.", ".... X... .... X..g"},
       {"X... .... x.x. ....", ".... X... .... X.g."},
       {"X... ..x. .... ....", ".... X... .... X..."},
       {"X..x .... x... ....", ".... X... .... X..."},
       {"X... .... x..x ....", "..g. X... ..g. X..."},
       {"X... ..x. x.x. ....", ".... X..g .... X..."}}},
     {{{"x*x* x*x* x*x* x*x*", nullptr},
       {"X*x* X*x* X*x* X*x*", nullptr},
       {"x... x... x... x...", nullptr},
       {"r.r. r.r. r.r. r.r.", nullptr},
       {"x.x. x.o. x.x. x.o.", nullptr},
       {"r.r. r.r. r.r. r.r.", ".... p... .... p..."}}},
     {{{54, ".... x... .... x...", 0, nullptr},
       {54, "xgXg xgXg xgXg xgXg", 0, nullptr},
       {39, ".... x... .... x...", 0, nullptr},
       {63, ".... .... .... x.x.", 62, "g.g. x.g. g.g. ...."},
       {54, "x... x... x... x...", 0, nullptr},
       {37, ".... x... .... x...", 70, "..x. ..x. ..x. ..x."}}}},
    {"Disco", 0, 0.0, true,
     {{{"X... X... X... X...", ".... X... .... X..."},
       {"X... X... X... X...", ".... X..+ .... X.g."},
       {"X... X... X... X.x.", ".... X... .... X..."},
       {"X..+ X... X..+ X...", ".... X... .... X..."},
       {"X... X... X... X...", ".... X... .... X.X."},
       {"X... X..x X... X...", ".... X... .... X..."},
       {"X... X... X... X...", ".... X..g ..g. X..g"},
       {"X... X... X..x X.x.", ".... X... .... X..."}}},
     {{{"x.o. x.o. x.o. x.o.", nullptr},
       {"..o. ..o. ..o. ..o.", nullptr},
       {"xgog xgog xgog xgog", nullptr},
       {"x*x* x*x* x*x* x*x*", nullptr},
       {"xxox xxox xxox xxox", nullptr},
       {"..ox ..ox ..ox ..ox", nullptr}}},
     {{{39, ".... x... .... x...", 0, nullptr},
       {54, "xgXg xgXg xgXg xgXg", 0, nullptr},
       {56, "..x. ..x. ..x. ..x.", 0, nullptr},
       {63, ".... .... .... x.x.", 62, "g.g. x.g. g.g. ...."},
       {70, "Xgxg Xgxg Xgxg Xgxg", 0, nullptr},
       {63, "...x ..x. ...x ..x.", 62, "x.g. x... x.g. x..."}}}},
    {"House", 0, 0.0, true,
     {{{"X... X... X... X...", ".... X... .... X..."},
       {"X... X... X... X...", ".... X..+ .... X..."},
       {"X... X... X... X.+.", ".... X... .... X..."},
       {"X... X... X... X...", "..g. X... ..g. X..g"},
       {"X... X... X..x X...", ".... X... .... X..."},
       {"X... X..+ X... X..+", ".... X... .... X..."},
       {"X... X... X... X...", ".... X... ..+. X..."},
       {"X... X... X... X...", ".... .... .... ...."}}},
     {{{"..o. ..o. ..o. ..o.", nullptr},
       {"..x. ..x. ..x. ..x.", nullptr},
       {"xgog xgog xgog xgog", nullptr},
       {"x*x* x*x* x*x* x*x*", nullptr},
       {"..ox ..ox ..ox ..ox", nullptr},
       {"Xxxx Xxxx Xxxx Xxxx", nullptr}}},
     {{{39, ".... x... .... x...", 0, nullptr},
       {39, ".... x... .... x...", 70, "xgxg xgxg xgxg xgxg"},
       {37, "...x ..x. ...x ..x.", 0, nullptr},
       {63, ".... .... .... x.x.", 62, "g.g. x.g. g.g. ...."},
       {54, "..x. ..x. ..x. ..x.", 0, nullptr},
       {70, "Xgxg Xgxg Xgxg Xgxg", 0, nullptr}}}},
    {"Techno", 0, 0.0, true,
     {{{"X... X... X... X...", ".... X... .... X..."},
       {"X... X... X... X...", ".... .... .... ...."},
       {"X..+ X... X..+ X...", ".... X... .... X..."},
       {"X... X... X... X...", ".... X..g .... X.g."},
       {"X... X... X... X..x", ".... .... .... ...."},
       {"X..x X... X..x X...", ".... X... .... X..."},
       {"X... X... X.+. X...", ".... .... X... ...."},
       {"X... X.+. X... X.+.", ".... X... .... X..."}}},
     {{{"..o. ..o. ..o. ..o.", nullptr},
       {"Xgxg Xgxg Xgxg Xgxg", nullptr},
       {".gxg .gxg .gxg .gxg", nullptr},
       {"r.r. r.r. r.r. r.r.", nullptr},
       {"..r. ..r. ..r. ..r.", nullptr},
       {"Xxxx Xxxx Xxxx Xxxx", nullptr}}},
     {{{39, ".... x... .... x...", 0, nullptr},
       {37, "...x ..x. ...x ..x.", 0, nullptr},
       {41, "...x ..x. .... ....", 47, ".... .... ...x ..x."},
       {70, "xgxg xgxg xgxg xgxg", 0, nullptr},
       {39, ".... x... .... x.g.", 0, nullptr},
       {56, "..x. ..x. ..x. ..x.", 0, nullptr}}}},
    {"Trap", 0, 0.0, true,
     {{{"X... ..x. .... ....", ".... .... X... ...."},
       {"X... ...x ..x. ....", ".... .... X... ...+"},
       {"X.x. .... ..x. .x..", ".... .... X... ...."},
       {"X... ..x. .x.. ..x.", ".... .... X... ..g."},
       {"X... .... ..x. .x..", ".... .... X... ...."},
       {"X..x ..x. .... ..x.", ".... .... X... ...."},
       {"X... ...x .x.. ....", ".... .... X... .g.g"},
       {"X.x. ..x. .... x...", ".... .... X... ...+"}}},
     {{{"x*x* x*x* x*x* x*x*", nullptr},
       {"Xgxg Xgxg Xgxg Xgxg", nullptr},
       {"xxx. xxx. xxx. xxxx", nullptr},
       {"x.x. x.x. x.x. x.o.", nullptr},
       {"x.x. x.x. x.x. xxxx", nullptr},
       {"x.xx x.x. x.xx xxx.", nullptr}}},
     {{{39, ".... .... x... ....", 0, nullptr},
       {37, "...x ..x. ...x ..x.", 0, nullptr},
       {70, "..x. ..x. ..x. ..x.", 0, nullptr},
       {54, "xgXg xgXg xgXg xgXg", 0, nullptr},
       {39, ".... .... x... ..g.", 0, nullptr},
       {56, "x..x ..x. x..x ..x.", 0, nullptr}}}},
    {"Drum & Bass", 0, 0.0, true,
     {{{"X... .... ..x. ....", ".... X... .... X..."},
       {"X... .... ..x. ....", ".... X..g .g.. X..."},
       {"X... ..x. ..x. ....", ".... X... .... X..."},
       {"X.x. .... ..x. ....", ".... X..g .g.. X..g"},
       {"X... .... ..x. ..x.", ".... X... .... X..."},
       {"X... ...x ..x. ....", ".... X... .... X..."},
       {"X.x. .... ..x. .x..", ".... X..g .g.. X..."},
       {"X... .... ..x. .... X... .... ..x. ..x.", ".... X... .... X... .... X..g .... X..."}}},
     {{{"x*x* x*x* x*x* x*x*", nullptr},
       {"Xgxg Xgxg Xgxg Xgxg", nullptr},
       {"r.r. r.r. r.r. r.r.", nullptr},
       {"x.xx x.xx x.xx x.xx", nullptr},
       {"x.x. x.xo x.x. x.xo", nullptr},
       {"..r. ..r. ..r. ..r.", nullptr}}},
     {{{70, "xgxg xgxg xgxg xgxg", 0, nullptr},
       {54, "xgXg xgXg xgXg xgXg", 0, nullptr},
       {37, "...x ..x. ...x ..x.", 0, nullptr},
       {49, "X... .... .... .... .... .... .... ....", 0, nullptr},
       {70, "Xgxg Xgxg Xgxg Xgxg", 0, nullptr},
       {54, "..x. ..x. ..x. ..x.", 0, nullptr}}}},
    {"Breakbeat", 0, 0.0, true,
     {{{"X.x. .... ..xx ....", ".... X..g .g.. X..g"},
       {"X... ...x x... ..x.", ".... X... .... X..."},
       {"X..x ..x. ..x. ....", ".... X... .... X.g."},
       {"X.x. .... ..xx .... X.x. .... ..x. ....", ".... X..g .g.. X..g .... X..g .g.. ..X."},
       {"X... ..x. ..x. ..x.", ".... X... .... X..g"},
       {"X.x. ..x. .x.. ....", ".... X... .g.. X..."},
       {"X... .... x.x. ...x", ".... X..g .... X..."},
       {"X..x ..x. .... x...", "..g. X... .g.. X..."}}},
     {{{"x*x* x*x* x*x* x*x*", nullptr},
       {"x.x. x.x. x.o. x.x.", nullptr},
       {"r.r. r.r. r.r. r.r.", nullptr},
       {"Xgxg Xgxg Xgxg Xgxg", nullptr},
       {"x.x. x.xo x.x. x.xo", nullptr},
       {"x.xx x.xx x.xx x.xx", nullptr}}},
     {{{54, "x.x. x.x. x.x. x.x.", 0, nullptr},
       {49, "X... .... .... .... .... .... .... ....", 0, nullptr},
       {56, "x... x... x... x...", 0, nullptr},
       {70, "xgxg xgxg xgxg xgxg", 0, nullptr},
       {47, ".... .... .... .... .... .... ..x. x...", 41, ".... .... .... .... .... .... .... ..xx"},
       {39, ".... x... .... x.g.", 0, nullptr}}}},
    {"Reggae", 0, 0.0, false,
     {{{".... .... X... ....", ".... .... X... ...."},
       {"X... .... X... ....", ".... .... X... ...."},
       {"X... X... X... X...", ".... .... X... ...."},
       {".... .... X... ....", ".... ..g. X... ..g."},
       {".... .... X... ....", ".... .... X... ..x."},
       {"X... .... X... ..x.", ".... .... X... ...."},
       {"X... X... X... X...", "..g. .... X... ..g."},
       {".... .... X... .... .... .... X... ..x.", ".... .... X... .... .... .... X... .x.."}}},
     {{{"x.X. x.X. x.X. x.X.", nullptr},
       {"..x. ..x. ..x. ..x.", nullptr},
       {"x.xx x.xx x.xx x.xx", nullptr},
       {"x.x. x.x. x.x. x.o.", nullptr},
       {"..o. ..o. ..o. ..o.", nullptr},
       {"p... p... p... p...", nullptr}}},
     {{{37, ".... .... x... ....", 0, nullptr},
       {70, "..x. ..x. ..x. ..x.", 0, nullptr},
       {54, "xgXg xgXg xgXg xgXg", 0, nullptr},
       {63, ".... .... .... x.x.", 62, "g.g. x.g. g.g. ...."},
       {54, "..x. ..x. ..x. ..x.", 0, nullptr},
       {63, "...x ..x. ...x ..x.", 62, "x.g. x... x.g. x..."}}}},
    {"Reggaeton", 0, 0.0, true,
     {{{"X... X... X... X...", "...x ..x. ...x ..x."},
       {"X... X... X... X...", "...x ..x. ...x ..x+"},
       {"X... X... X... X.x.", "...x ..x. ...x ..x."},
       {"X... X... X... X...", "...g ..x. ...g ..x."},
       {"X... X..x X... X...", "...x ..x. ...x ..x."},
       {"X... X... X... X...", "...x ..xx ...x ..x."},
       {"X..x X... X..x X...", "...x ..x. ...x ..x."},
       {"X... .... X... ....", "...x ..x. ...x ..x."}}},
     {{{"x*x* x*x* x*x* x*x*", nullptr},
       {"Xgxg Xgxg Xgxg Xgxg", nullptr},
       {"..x. ..x. ..x. ..x.", nullptr},
       {"x... x... x... x...", nullptr},
       {"..o. ..o. ..o. ..o.", nullptr},
       {"X*x* X*x* X*x* X*x*", nullptr}}},
     {{{37, "...x ..x. ...x ..x.", 0, nullptr},
       {70, "xgxg xgxg xgxg xgxg", 0, nullptr},
       {56, "x... x... x... x...", 0, nullptr},
       {39, ".... x... .... x...", 0, nullptr},
       {39, ".... x... .... x.g.", 0, nullptr},
       {70, "Xgxg Xgxg Xgxg Xgxg", 0, nullptr}}}},
    {"Latin", 0, 0.0, true,
     {{{"X... ..x. X... ..x.", "s..s ..s. ..s. .s.."},
       {"x..x x..x x..x x..x", "..g. s..g ..g. s.g."},
       {"X... .... x... ....", ".... s... .... s.s."},
       {".... ..x. .... x...", "s..s ..s. ..s. s..."},
       {"X... ..x. ...x ..x.", "..s. s..s ..s. s..."},
       {"X... .... X... ..x.", "s... s.s. s... s.s."},
       {"X... X... X... X...", "..s. ..s. ..ss ..s."},
       {"X... ..x. X... ..x.", "s..s ...s ..s. s..."}}},
     {{{"x*x* x*x* x*x* x*x*", nullptr},
       {"XggX XggX XggX XggX", nullptr},
       {"R.r. R.r. R.r. R.r.", nullptr},
       {"..p. ..p. ..p. ..p.", nullptr},
       {"R... R... R... R...", nullptr},
       {"r.r. r.r. r.r. r.r.", ".... p... .... p..."}}},
     {{{75, "x..x ..x. ..x. x...", 0, nullptr},
       {63, ".... .... .... x.x.", 62, "g.g. x.g. g.g. ...."},
       {56, "x... x... x... x...", 0, nullptr},
       {70, "xgxg xgxg xgxg xgxg", 0, nullptr},
       {75, "..x. x... x..x ..x.", 0, nullptr},
       {56, "x..x ..x. x..x ..x.", 0, nullptr}}}},
    {"Afrobeat", 0, 0.0, true,
     {{{"X... ..x. x... ..x.", ".... x..g ..x. .g.."},
       {"X..x .... x..x ....", ".... x... .... x.g."},
       {"X... ..x. ..x. ..x.", "..g. x... g... x..g"},
       {"X.x. .... ..x. x...", ".... x..x .... x..."},
       {"X... ..x. ..x. x...", ".... x..g ..x. .g.."},
       {"X..x ..x. x... ..x.", "..g. x... .g.. x..."},
       {"X... .x.. x... .x..", ".... x..g .... x..g"},
       {"X.x. ..x. x... ....", "..g. x... g..x x..."}}},
     {{{"xgXg xgXg xgXg xgXg", nullptr},
       {"x*x* x*x* x*x* x*x*", nullptr},
       {"..o. ..o. ..o. ..o.", nullptr},
       {"r.r. r.r. r.r. r.r.", nullptr},
       {"xxox xxox xxox xxox", nullptr},
       {"R.r. R.r. R.r. R.r.", nullptr}}},
     {{{70, "xgxg xgxg xgxg xgxg", 0, nullptr},
       {75, "x..x ..x. ..x. x...", 0, nullptr},
       {75, "x..x ...x ..x. x...", 0, nullptr},
       {63, ".... .... .... x.x.", 62, "g.g. x.g. g.g. ...."},
       {75, "..x. x... x..x ...x", 0, nullptr},
       {56, "x.x. x.x. x.x. x.x.", 0, nullptr}}}},
    {"Shuffle", 0, 1.0 / 6.0, true,
     {{{"X... .... x... ....", ".... X... .... X..."},
       {"X... ..x. x... ..x.", ".... X... .... X..."},
       {"X... x... x... x...", "..g. X.g. ..g. X.g."},
       {"X... ..x. .... ..x.", "..g. ..g. X.g. ..g."},
       {"X... .... x.x. ....", ".... X... .... X.g."},
       {"X.x. .... X... ..x.", ".... X... .... X..."},
       {"X... ..x. X... ....", "..g. X... ..g. X..."},
       {"X... .... .... ..x.", "..g. ..g. X.g. ..g."}}},
     {{{"X.x. X.x. X.x. X.x.", nullptr},
       {"x... x... x... x...", nullptr},
       {"R.r. R.r. R.r. R.r.", nullptr},
       {"x.x. x.x. x.x. x.o.", nullptr},
       {"X.x. X.x. X.x. X.o.", nullptr},
       {"x... x... x... x...", "..p. ..p. ..p. ..p."}}},
     {{{54, ".... x... .... x...", 0, nullptr},
       {39, ".... x... .... x...", 0, nullptr},
       {56, "x... x... x... x...", 0, nullptr},
       {70, "..x. ..x. ..x. ..x.", 0, nullptr},
       {54, "x.x. x.x. x.x. x.x.", 0, nullptr},
       {54, "x... x... x... x...", 0, nullptr}}}},
    {"Jazz", 0, 1.0 / 6.0, true,
     {{{"s... s... s... s...", ".... ..g. .... ...."},
       {"s... .... s... ....", "..g. .... .... ..s."},
       {"s... .... ..x. ....", ".... ..s. .... ..g."},
       {"s... .... s... ....", ".... .... .... s..."},
       {"s... ..s. .... ....", ".... .... ..g. s..."},
       {"s... s... .... ..g.", "..g. .... s... ...."},
       {"s... .... .... s...", "..s. ..g. ..g. ...."},
       {"s... .... s... ..s.", ".... s... .... ..g."}}},
     {{{"r... r.r. r... r.r.", ".... p... .... p..."},
       {"r... r... r... r...", ".... p... .... p..."},
       {"o... x.x. o... x.x.", nullptr},
       {"R... r.r. R... r.r.", ".... p... .... p..."},
       {"r.b. r.r. r.b. r.r.", ".... p... .... p..."},
       {"r.r. r.r. r.r. r.r.", ".... p... .... p..."}}},
     {{{37, ".... .... .... x...", 0, nullptr},
       {37, ".... x... .... x...", 0, nullptr},
       {54, ".... x... .... x...", 0, nullptr},
       {49, "X... .... .... .... .... .... .... ....", 0, nullptr},
       {37, "..x. .... x... ..x.", 0, nullptr},
       {37, ".... .... x... ....", 0, nullptr}}}},
    {"Metal", 0, 0.0, true,
     {{{"Xxxx xxxx Xxxx xxxx", ".... X... .... X..."},
       {"X.xx x.xx X.xx x.xx", ".... X... .... X..."},
       {"X.x. ..x. .... x.x.", ".... .... X... ...."},
       {"X... X... X... X...", "..X. ..X. ..X. ..X."},
       {"X.x. X.x. X.x. X.x.", ".... X... .... X..."},
       {"Xxx. Xxx. Xxx. Xxx.", ".... X... .... X..."},
       {"X..x x..x X..x x..x", ".... .... X... ...."},
       {"Xxxx xxxx Xxxx xxxx", "X... X... X... X..."}}},
     {{{"c... c... c... c...", nullptr},
       {"x*x* x*x* x*x* x*x*", nullptr},
       {"R.r. R.r. R.r. R.r.", nullptr},
       {"o... o... o... o...", nullptr},
       {"c.c. c.c. c.c. c.c.", nullptr},
       {"R... R... R... R...", nullptr}}},
     {{{49, "X... .... .... .... .... .... .... ....", 0, nullptr},
       {41, ".... .... ..x. ..x.", 0, nullptr},
       {41, "...x ..x. .... ....", 47, ".... .... ...x ..x."},
       {41, "x.x. x.x. x.x. x.x.", 0, nullptr},
       {47, ".... .... .... .... .... .... ..x. x...", 41, ".... .... .... .... .... .... .... ..xx"},
       {52, ".... X... .... X...", 0, nullptr}}}},
    {"Half-Time", 0, 0.0, true,
     {{{"X... .... .... ....", ".... .... X... ...."},
       {"X... ...x .... ..x.", ".... .... X... ...."},
       {"X.x. .... ..x. ....", ".... .... X... ..g."},
       {"X... .... ..x. ..x.", "..g. .... X... .g.."},
       {"X... ..x. .... ..x.", ".... .... X... ...."},
       {"X..x .... .... .x..", ".... .... X... ...."},
       {"X... .... .x.. ..x.", ".... .... X..g ...."},
       {"X.x. ..x. .... x...", "..g. .... X... ..g."}}},
     {{{"x*x* x*x* x*x* x*x*", nullptr},
       {"x... x... x... x...", nullptr},
       {"Xgxg Xgxg Xgxg Xgxg", nullptr},
       {"o... o... o... o...", nullptr},
       {"x.x. x.x. x.x. xxxx", nullptr},
       {"x.x. x.o. x.x. x.o.", nullptr}}},
     {{{39, ".... .... x... ....", 0, nullptr},
       {49, "X... .... .... .... .... .... .... ....", 0, nullptr},
       {41, "...x ..x. .... ....", 47, ".... .... ...x ..x."},
       {70, "xgxg xgxg xgxg xgxg", 0, nullptr},
       {39, ".... .... x... ..g.", 0, nullptr},
       {54, "..x. ..x. ..x. ..x.", 0, nullptr}}}},
}};
// clang-format on

constexpr int electronicStyle = 1;
constexpr int hipHopStyle = 2;
constexpr int popStyle = 3;

constexpr int kickNote = 36;
constexpr int snareNote = 38;
constexpr int electricSnareNote = 40;
constexpr int closedHatNote = 42;
constexpr int highFloorTomNote = 43;
constexpr int pedalHatNote = 44;
constexpr int openHatNote = 46;
constexpr int lowMidTomNote = 47;
constexpr int crashNote = 49;
constexpr int highTomNote = 50;
constexpr int rideNote = 51;
constexpr int cowbellNote = 56;

constexpr double edge = 1.0e-6;     // positions this close to a bar end belong to the next bar
constexpr double sameTime = 1.0e-6; // grid times this close are the same step
constexpr double hitDuration = 0.12;
// No meter has more than 32 pulses; this only bounds hand-made bars.
constexpr int maximumPulses = 1024;

struct StepSound
{
    bool sounds = false;
    int note = 0;
    float velocity = 0.0f;
    float threshold = 0.0f;
};

StepSound grooveSound(char c, int note)
{
    switch (c)
    {
    case 'X':
        return {true, note, 0.94f, 0.0f};
    case 'x':
        return {true, note, 0.86f, 0.0f};
    case '+':
        return {true, note, 0.74f, 0.6f};
    case 's':
        return {true, note, 0.56f, 0.0f};
    case 'g':
        return {true, note, 0.4f, 0.35f};
    default:
        return {};
    }
}

StepSound hatSound(char c, int)
{
    switch (c)
    {
    case 'X':
        return {true, closedHatNote, 0.72f, 0.0f};
    case 'x':
        return {true, closedHatNote, 0.58f, 0.0f};
    case '+':
        return {true, closedHatNote, 0.48f, 0.6f};
    case '*':
        return {true, closedHatNote, 0.42f, 0.75f};
    case 'g':
        return {true, closedHatNote, 0.4f, 0.35f};
    case 'O':
        return {true, openHatNote, 0.74f, 0.0f};
    case 'o':
        return {true, openHatNote, 0.62f, 0.0f};
    case 'p':
        return {true, pedalHatNote, 0.55f, 0.0f};
    case 'R':
        return {true, rideNote, 0.72f, 0.0f};
    case 'r':
        return {true, rideNote, 0.58f, 0.0f};
    case 'b':
        return {true, rideNote, 0.4f, 0.35f};
    case 'C':
        return {true, crashNote, 0.85f, 0.0f};
    case 'c':
        return {true, crashNote, 0.7f, 0.0f};
    default:
        return {};
    }
}

StepSound percussionSound(char c, int note)
{
    switch (c)
    {
    case 'X':
        return {true, note, 0.74f, 0.3f};
    case 'x':
        return {true, note, 0.6f, 0.3f};
    case '+':
        return {true, note, 0.55f, 0.7f};
    case 'g':
        return {true, note, 0.4f, 0.5f};
    default:
        return {};
    }
}

using SoundOf = StepSound (*)(char, int);

// A pattern line without its blanks, at most 32 steps.
struct StepLine
{
    std::string steps;

    bool playable() const noexcept { return steps.size() >= 16; }

    // Long lines alternate halves bar by bar; steps past the end are rests.
    size_t offsetForBar(size_t barIndex) const noexcept
    {
        return steps.size() > 16 && barIndex % 2 == 1 ? 16 : 0;
    }

    char at(size_t index) const noexcept { return index < steps.size() ? steps[index] : '.'; }
};

StepLine decodeLine(const char* text)
{
    StepLine line;
    if (text == nullptr)
        return line;
    for (const char* c = text; *c != '\0' && line.steps.size() < 32; ++c)
        if (!juce::CharacterFunctions::isWhitespace(*c))
            line.steps.push_back(*c);
    return line;
}

bool isSwung(const DrumStyle& style) noexcept
{
    return style.swing > 0.1;
}

// The bar being generated: its place in the grid and its own hits.
struct BarFrame
{
    size_t index = 0;
    double start = 0.0;
    double length = 0.0;
    std::vector<double> pulses;
    size_t firstHit = 0;

    bool inRange(double position) const noexcept { return position >= 0.0 && position < length - edge; }
};

class DrumPatternBuilder
{
public:
    explicit DrumPatternBuilder(const DrumHitRules& hitRules) : rules(hitRules) {}

    std::vector<DrumHit> hits;

    void beginBar(const BarFrame& frame) { bar = &frame; }

    // Returns whether the gate let the hit through.
    bool emit(int note, double position, float velocity, float threshold)
    {
        const auto before = hits.size();
        emitDrumHit(hits, rules, note, bar->start, bar->start + position, velocity, threshold);
        return hits.size() > before;
    }

    bool emitInRange(int note, double position, float velocity, float threshold)
    {
        return bar->inRange(position) && emit(note, position, velocity, threshold);
    }

    bool barHasHit(int note, double position) const
    {
        const double time = bar->start + position;
        for (size_t i = bar->firstHit; i < hits.size(); ++i)
            if (hits[i].note == note && std::abs(hits[i].gridTime - time) <= sameTime)
                return true;
        return false;
    }

    // Kick or snare line: four steps per pulse, each pulse cut at the next one.
    void playGrooveLine(const StepLine& line, int note)
    {
        if (!line.playable())
            return;
        const auto offset = line.offsetForBar(bar->index);
        const auto& p = bar->pulses;
        for (size_t i = 0; i < p.size(); ++i)
        {
            const double end = i + 1 < p.size() ? p[i + 1] : bar->length;
            const size_t base = offset + 4 * (i % 4);
            for (size_t k = 0; k < 4; ++k)
            {
                const double position = p[i] + 0.25 * static_cast<double>(k);
                if (!(position < end - edge) || pastWindow(position))
                    break;
                const auto sound = grooveSound(line.at(base + k), note);
                if (sound.sounds)
                    emit(sound.note, position, sound.velocity, sound.threshold);
            }
        }
    }

    // Hat or percussion line: four steps per quarter-note beat whatever the
    // meter; a step already played by an earlier line is not doubled.
    void playStepLine(const StepLine& line, SoundOf soundOf, int note)
    {
        if (!line.playable())
            return;
        const auto offset = line.offsetForBar(bar->index);
        for (size_t q = 0; static_cast<double>(q) < bar->length - edge; ++q)
        {
            if (pastWindow(static_cast<double>(q)))
                break;
            const size_t base = offset + 4 * (q % 4);
            for (size_t k = 0; k < 4; ++k)
            {
                const double position = static_cast<double>(q) + 0.25 * static_cast<double>(k);
                if (!(position < bar->length - edge))
                    break;
                const auto sound = soundOf(line.at(base + k), note);
                if (sound.sounds && !barHasHit(sound.note, position))
                    emit(sound.note, position, sound.velocity, sound.threshold);
            }
        }
    }

    // Positions spaced by step from first, below the bar end.
    template <typename Emit> void everyStep(double first, double step, Emit&& emitAt)
    {
        for (int k = 0;; ++k)
        {
            const double position = first + step * k;
            if (!(position < bar->length - edge) || pastWindow(position))
                break;
            emitAt(position);
        }
    }

    // Drops this bar's hits that match, except those from index keepFrom on.
    template <typename Match> void removeBarHits(size_t keepFrom, Match&& match)
    {
        const auto first = hits.begin() + static_cast<std::ptrdiff_t>(bar->firstHit);
        const auto last = hits.begin() + static_cast<std::ptrdiff_t>(keepFrom);
        hits.erase(std::remove_if(first, last, match), last);
    }

private:
    // Nothing at or after the window end can sound; loops stop there.
    bool pastWindow(double position) const noexcept { return bar->start + position >= rules.windowLength; }

    const DrumHitRules& rules;
    const BarFrame* bar = nullptr;
};

struct GrooveAccents
{
    float downbeat, snare, kick, lastSnare;
};

// The rule-played grooves: kick on the first pulse, snares on the odd pulses.
void playBuiltInGroove(DrumPatternBuilder& builder, const BarFrame& bar, int variant, int styleIndex)
{
    static constexpr std::array<GrooveAccents, 4> accents{{
        {0.95f, 0.9f, 0.88f, 0.92f},
        {0.95f, 0.9f, 0.75f, 0.92f},
        {0.92f, 0.88f, 0.78f, 0.9f},
        {0.95f, 0.88f, 0.86f, 0.88f},
    }};
    const auto& a = accents[static_cast<size_t>(variant)];
    const auto& p = bar.pulses;
    const int n = static_cast<int>(p.size());
    const int e = n - n % 2; // largest even count not above n

    builder.emit(kickNote, p[0], a.downbeat, 0.0f);
    for (int i = 1; i < n; ++i)
    {
        const double pulse = p[static_cast<size_t>(i)];
        if (i % 2 == 1)
        {
            builder.emit(snareNote, pulse, i == e - 1 ? a.lastSnare : a.snare, 0.0f);
            continue;
        }
        if (variant == 1)
            builder.emitInRange(kickNote, pulse - 0.25, a.kick, 0.4f);
        else if (variant == 2)
            builder.emitInRange(kickNote, pulse + 0.5, a.kick, 0.3f);
        else
            builder.emit(kickNote, pulse, a.kick, 0.0f);
    }
    if (variant == 3 && e - 1 > 0)
        builder.emitInRange(snareNote, p[static_cast<size_t>(e - 1)] - 0.25, 0.55f, 0.62f);

    switch (styleIndex)
    {
    case popStyle:
        if (n >= 2)
            builder.emitInRange(kickNote, p[1] + 0.5, 0.7f, 0.45f);
        break;
    case hipHopStyle:
        builder.emitInRange(kickNote, p[0] + 0.75, 0.7f, 0.45f);
        if (n >= 3)
            builder.emitInRange(snareNote, p[2] + 0.75, 0.6f, 0.5f);
        break;
    case electronicStyle:
        if (n >= 2)
            builder.emitInRange(electricSnareNote, p[1] + 0.5, 0.65f, 0.3f);
        break;
    default:
        break;
    }
}

void playBuiltInHats(DrumPatternBuilder& builder, const BarFrame& bar, int variant, float complexity)
{
    switch (variant)
    {
    case 0:
        builder.everyStep(0.0, 0.5, [&](double t) { builder.emit(closedHatNote, t, 0.58f, 0.0f); });
        break;
    case 1:
        builder.everyStep(0.0, 0.5,
                          [&](double t)
                          {
                              const int note = std::fmod(t, 2.0) < 0.001 ? openHatNote : closedHatNote;
                              builder.emit(note, t, 0.55f, 0.0f);
                          });
        break;
    case 2:
        builder.everyStep(0.0, 0.25,
                          [&](double t) {
                              builder.emit(closedHatNote, t, std::fmod(t, 0.5) < 0.001 ? 0.55f : 0.4f, 0.25f);
                          });
        return;
    default:
        builder.everyStep(0.0, 1.0, [&](double t) { builder.emit(pedalHatNote, t, 0.6f, 0.0f); });
        break;
    }
    // Busy settings add the sixteenths between the eighths.
    if (complexity >= 0.72f && bar.length - edge > 0.25)
        builder.everyStep(0.25, 0.5, [&](double t) { builder.emit(closedHatNote, t, 0.42f, 0.72f); });
}

void playBuiltInPercussion(DrumPatternBuilder& builder, const BarFrame& bar, int variant)
{
    const auto& p = bar.pulses;
    const size_t n = p.size();
    switch (variant)
    {
    case 0:
        builder.emitInRange(lowMidTomNote, p[n - 1] + 0.5, 0.6f, 0.62f);
        break;
    case 1:
        if (n >= 2)
            builder.emitInRange(highFloorTomNote, p[1] + 0.75, 0.56f, 0.5f);
        builder.emitInRange(lowMidTomNote, p[n - 1] + 0.5, 0.62f, 0.58f);
        break;
    case 2:
        for (size_t i = 0; i < n; i += 2)
            builder.emitInRange(cowbellNote, p[i] + 0.5, 0.45f, 0.55f);
        break;
    default:
        if (n >= 2)
            builder.emitInRange(highTomNote, p[1] + 0.5, 0.58f, 0.6f);
        builder.emitInRange(highFloorTomNote, p[n - 1] + 0.5, 0.62f, 0.6f);
        break;
    }
}

struct DrummerSettings
{
    float complexity = 0.45f;
    float intensity = 0.7f;
    float fills = 0.2f;
    float swing = 0.0f;
    float feel = 0.0f;
    float humanize = 0.0f;
    int seed = 0;
    int phraseBars = 4;
    int style = 0;
    int kickPattern = 0;
    int hihatPattern = 0;
    int percussionPattern = 0;
    bool contextEnabled = false;
    float contextAmount = 0.55f;
};

// Settings arrive sanitised; the clamps here only guard the arithmetic.
DrummerSettings readDrummerSettings(const juce::var& s)
{
    DrummerSettings d;
    d.complexity = readFloatProperty(s, "complexity", 0.45f);
    d.intensity = readFloatProperty(s, "intensity", 0.7f);
    d.fills = readFloatProperty(s, "fills", 0.2f);
    d.swing = readFloatProperty(s, "swing", 0.0f);
    d.feel = readFloatProperty(s, "feel", 0.0f);
    d.humanize = readFloatProperty(s, "humanize", 0.0f);
    d.seed = readIntProperty(s, "seed", 0);
    d.phraseBars = std::clamp(readIntProperty(s, "phraseBars", 4), 1, 16);
    d.style = std::max(readIntProperty(s, "style", 0), 0);
    d.kickPattern = std::max(readIntProperty(s, "kickPattern", 0), 0);
    d.hihatPattern = std::max(readIntProperty(s, "hihatPattern", 0), 0);
    d.percussionPattern = std::max(readIntProperty(s, "percussionPattern", 0), 0);
    d.contextEnabled = readBoolProperty(s, "contextEnabled", false);
    d.contextAmount = std::clamp(readFloatProperty(s, "contextAmount", 0.55f), 0.0f, 1.0f);
    return d;
}

// The sixteenth slot of a position within its bar.
size_t contextSlot(double offsetInBar) noexcept
{
    const double slot = std::floor(4.0 * offsetInBar);
    return static_cast<size_t>(std::clamp(std::isfinite(slot) ? slot : 0.0, 0.0, 63.0));
}

bool isOffBeatEighth(double offsetInBar) noexcept
{
    const double x = 2.0 * offsetInBar;
    const double nearest = std::round(x);
    return std::abs(x - nearest) <= 1.0e-4 && std::fmod(std::abs(nearest), 2.0) == 1.0;
}
} // namespace

DrumContextProfile drumContextProfile(const juce::var& context, bool contextEnabled)
{
    DrumContextProfile profile;
    if (!contextEnabled || !context.isObject())
        return profile;
    const auto slots = readVarProperty(context, "slots");
    const auto* list = slots.getArray();
    if (list == nullptr)
        return profile;

    bool reportedNonFinite = false;
    const int count = std::min(list->size(), static_cast<int>(profile.slots.size()));
    for (int i = 0; i < count; ++i)
    {
        const auto& item = list->getReference(i);
        double weight = item.isObject() || item.isArray() ? 0.0 : static_cast<double>(item);
        if (!std::isfinite(weight))
        {
            if (!reportedNonFinite)
                AppLog::warning(
                    "Drummer context holds a weight that is not a finite number; it counts as empty");
            reportedNonFinite = true;
            weight = 0.0;
        }
        profile.slots[static_cast<size_t>(i)] = static_cast<float>(std::clamp(weight, 0.0, 1.0));
        if (profile.slots[static_cast<size_t>(i)] > 0.0001f)
            profile.active = true;
    }
    return profile;
}

std::vector<double> barPulsePositions(const GeneratorBar& bar)
{
    const int d = bar.denominator < 2 ? 1 : bar.denominator;
    const double unit = 4.0 / static_cast<double>(d);
    const int n = std::min(std::max(bar.numerator, 1), maximumPulses);

    std::vector<double> pulses;
    if (bar.denominator >= 8 && bar.numerator >= 6 && n % 3 == 0)
    {
        for (int k = 0; k < n; k += 3)
            pulses.push_back(k * unit);
    }
    else if (bar.denominator >= 8 && bar.numerator >= 5)
    {
        // Groups of two, closing with a three (or a lone step) at the end.
        for (int k = 0; k < n;)
        {
            pulses.push_back(k * unit);
            const int rest = n - k;
            k += rest == 1 || rest == 3 ? rest : 2;
        }
    }
    else
    {
        for (int k = 0; k < n; ++k)
            pulses.push_back(k * unit);
    }
    return pulses;
}

void emitDrumHit(std::vector<DrumHit>& hits, const DrumHitRules& rules, int note, double barStart,
                 double time, float velocity, float threshold)
{
    if (!(time >= 0.0) || time >= rules.windowLength)
        return;

    const double offsetInBar = time - barStart;
    float weight = 0.0f;
    if (rules.context.active)
    {
        weight = rules.context.slots[contextSlot(offsetInBar)];
        // Optional steps come more easily where the other clips are busy.
        if (threshold > 0.0f)
            threshold = std::clamp(threshold + (0.5f - weight) * rules.contextAmount * 0.35f, 0.0f, 1.0f);
    }
    if (threshold > rules.complexity)
        return;

    double start = time + rules.feelOffset;
    if (isOffBeatEighth(offsetInBar))
        start += rules.swingAmount;
    start = clampToWindow(start, rules.windowLength);

    const float factor = rules.context.active ? 1.0f + (0.85f * weight - 0.35f) * rules.contextAmount : 1.0f;
    const int midiVelocity = generatorVelocity(velocity * factor, rules.intensity * 0.65f + 0.35f);
    hits.push_back({start, time, note, midiVelocity, hitDuration});
}

juce::var generateDrumPattern(const juce::var& settings, const std::vector<GeneratorBar>& bars,
                              const juce::var& context, double windowLength)
{
    // The grid already places the clip; only the window and the bars count.
    if (!generatorWindowUsable(bars, windowLength, 0.0, 0.0))
        return {};
    const auto sanitized = sanitizeDrummerSettings(settings);
    if (!sanitized.isObject())
        return {};

    const auto s = readDrummerSettings(sanitized);
    const int styleIndex = s.style % static_cast<int>(drumStyles.size());
    const auto& style = drumStyles[static_cast<size_t>(styleIndex)];
    const int variants = style.variants;
    const bool swung = isSwung(style);

    DrumHitRules rules;
    rules.windowLength = windowLength;
    rules.complexity = s.complexity;
    rules.intensity = s.intensity;
    rules.swingAmount = static_cast<double>(s.swing) * 0.12;
    if (style.swing > 0.0)
        rules.swingAmount = std::min(rules.swingAmount + style.swing, 0.2);
    rules.feelOffset = static_cast<double>(s.feel) * 0.03;
    rules.contextAmount = s.contextAmount;
    rules.context = drumContextProfile(context, s.contextEnabled);

    // Built-in variants come first, then the style's own table entries.
    const int grooveIndex = s.kickPattern % (variants + 8);
    const int hatIndex = s.hihatPattern % (variants + 6);
    const int percussionIndex = s.percussionPattern % (variants + 6);

    StepLine kickLine, snareLine, hatLine, secondHatLine, percussionLine, secondPercussionLine;
    int percussionNote = 0, secondPercussionNote = 0;
    if (grooveIndex >= variants)
    {
        const auto& groove = style.grooves[static_cast<size_t>(grooveIndex - variants)];
        kickLine = decodeLine(groove.kick);
        snareLine = decodeLine(groove.snare);
    }
    if (hatIndex >= variants)
    {
        const auto& hat = style.hats[static_cast<size_t>(hatIndex - variants)];
        hatLine = decodeLine(hat.line);
        secondHatLine = decodeLine(hat.second);
    }
    if (percussionIndex >= variants)
    {
        const auto& percussion = style.percussion[static_cast<size_t>(percussionIndex - variants)];
        percussionNote = percussion.note;
        percussionLine = decodeLine(percussion.line);
        secondPercussionNote = percussion.secondNote;
        secondPercussionLine = decodeLine(percussion.second);
    }

    const std::int64_t seedBase = static_cast<std::int64_t>(std::max(s.seed, 0)) * 1000003 + 17;

    const double fillStep = swung ? 0.5 : 0.25;
    const long filled = std::lroundf(s.fills * 7.0f);
    int fillCount = filled < 0 ? 1 : static_cast<int>(std::min(filled, 7L)) + 1;
    if (swung)
        fillCount = (fillCount + 1) / 2;
    const double fillLength = fillCount * fillStep;
    const int phraseBars = s.phraseBars;

    DrumPatternBuilder builder(rules);
    BarFrame bar;
    for (size_t j = 0; j < bars.size(); ++j)
    {
        bar.index = j;
        bar.start = bars[j].start;
        bar.length = bars[j].length;
        bar.pulses = barPulsePositions(bars[j]);
        bar.firstHit = builder.hits.size();
        builder.beginBar(bar);
        const auto& p = bar.pulses;
        const size_t n = p.size();

        if (grooveIndex < variants)
            playBuiltInGroove(builder, bar, grooveIndex, styleIndex);
        else
        {
            builder.playGrooveLine(kickLine, kickNote);
            builder.playGrooveLine(snareLine, snareNote);
        }

        if (hatIndex < variants)
            playBuiltInHats(builder, bar, hatIndex, s.complexity);
        else
        {
            builder.playStepLine(hatLine, hatSound, 0);
            builder.playStepLine(secondHatLine, hatSound, 0);
        }

        if (percussionIndex < variants)
            playBuiltInPercussion(builder, bar, percussionIndex);
        else
        {
            builder.playStepLine(percussionLine, percussionSound, percussionNote);
            builder.playStepLine(secondPercussionLine, percussionSound, secondPercussionNote);
        }

        // Each bar draws from its own sequence, so one bar's draws never
        // shift another's.
        int fillKind = 0;
        if (s.seed > 0)
        {
            juce::Random random(seedBase + static_cast<std::int64_t>(j) * 7919);
            if (style.pickUps && random.nextFloat() < s.complexity * 0.45f + 0.15f)
            {
                std::vector<double> candidates;
                const auto consider = [&](double position)
                {
                    if (bar.inRange(position))
                        candidates.push_back(position);
                };
                if (!swung)
                    consider(p[0] + 0.75);
                if (n >= 2)
                    consider(p[1] + 0.5);
                if (!swung && p[n - 1] - 0.25 > 0.0)
                    consider(p[n - 1] - 0.25);
                consider(p[0] + 0.5);
                if (!candidates.empty())
                {
                    const double position =
                        candidates[static_cast<size_t>(random.nextInt(static_cast<int>(candidates.size())))];
                    if (!builder.barHasHit(kickNote, position))
                        builder.emit(kickNote, position, 0.72f, 0.0f);
                }
            }
            if (random.nextFloat() < s.complexity * 0.4f)
            {
                const int steps = static_cast<int>(std::floor(bar.length * 4.0 + 1.0e-6));
                if (steps >= 2)
                {
                    const int k = random.nextInt(steps / 2);
                    double position = (2 * k + 1) * 0.25;
                    if (swung)
                        position = std::floor(position) + 0.5;
                    if (bar.inRange(position) && !builder.barHasHit(snareNote, position))
                        builder.emit(snareNote, position, 0.38f, 0.0f);
                }
            }
            fillKind = random.nextInt(3);
        }

        if (s.fills > 0.05f && static_cast<int>(j % static_cast<size_t>(phraseBars)) == phraseBars - 1)
        {
            const double fillStart = bar.length - fillLength;
            if (fillLength >= 0.499999999)
            {
                // The fill takes over the cymbal time it covers.
                const double from = bar.start + std::max(fillStart, 0.0) - 1.0e-6;
                builder.removeBarHits(builder.hits.size(),
                                      [from](const DrumHit& h)
                                      {
                                          const bool cymbal = h.note == closedHatNote ||
                                                              h.note == pedalHatNote ||
                                                              h.note == openHatNote || h.note == rideNote;
                                          return cymbal && h.gridTime >= from;
                                      });
            }
            for (int i = 0; i < fillCount; ++i)
            {
                const double position = fillStart + i * fillStep;
                if (!bar.inRange(position))
                    continue;
                int note = snareNote; // the last step always closes on the snare
                if (i == fillCount - 1 || fillKind == 1)
                    note = snareNote;
                else if (fillKind == 2)
                    note = i % 2 == 1 ? highFloorTomNote : snareNote;
                else if (styleIndex == hipHopStyle)
                    note = i % 2 == 0 ? highFloorTomNote : snareNote;
                else
                    note =
                        std::array{highTomNote, lowMidTomNote, highFloorTomNote}[static_cast<size_t>(i % 3)];

                const auto fillHit = builder.hits.size();
                const float velocity =
                    0.7f + 0.2f * static_cast<float>(i + 1) / static_cast<float>(fillCount);
                if (builder.emit(note, position, velocity, 0.2f))
                {
                    const double time = bar.start + position;
                    builder.removeBarHits(
                        fillHit, [note, time](const DrumHit& h)
                        { return h.note == note && std::abs(h.gridTime - time) <= sameTime; });
                }
            }
        }
    }

    std::vector<GeneratedNote> notes;
    notes.reserve(builder.hits.size());
    for (const auto& hit : builder.hits)
    {
        GeneratedNote note;
        note.start = hit.start;
        note.gridTime = hit.gridTime;
        note.pitch = hit.note;
        note.velocity = hit.velocity;
        note.duration = hit.duration;
        notes.push_back(note);
    }
    humanizeGeneratedNotes(notes, s.seed, s.humanize, windowLength);
    std::stable_sort(notes.begin(), notes.end(),
                     [](const GeneratedNote& a, const GeneratedNote& b)
                     {
                         if (std::abs(a.start - b.start) > 1.0e-9)
                             return a.start < b.start;
                         return a.pitch < b.pitch;
                     });
    return notesToVar(notes);
}

juce::var generateDrumPatternForMeter(int numerator, int denominator, const juce::var& settings,
                                      const juce::var& context, double windowLength, double originBeat)
{
    const MeterMap meter(clampMeterNumerator(numerator), validMeterDenominator(denominator));
    return generateDrumPattern(settings, generatorBarGrid(meter, windowLength, originBeat), context,
                               windowLength);
}
} // namespace Corvane
