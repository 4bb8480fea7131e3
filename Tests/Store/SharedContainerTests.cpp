#include "Corvane/Store/SharedIdMap.h"
#include "Corvane/Store/SharedVector.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

using namespace CorvaneStore;

TEST(SharedVector, CopiesShareUntilOneSideEdits)
{
    SharedVector<std::string> a{"x", "y", "z"};
    auto b = a;
    EXPECT_TRUE(a.sharesTableWith(b));
    b.edit(1) = "changed";
    EXPECT_EQ(a[1], "y");
    EXPECT_EQ(b[1], "changed");
    EXPECT_EQ(a.nodeAddress(0), b.nodeAddress(0)) << "untouched elements stay shared";
    EXPECT_NE(a.nodeAddress(1), b.nodeAddress(1));

    b.insert(0, "first");
    b.erase(3);
    b.push_back("last");
    EXPECT_EQ(b.toVector(), (std::vector<std::string>{"first", "x", "changed", "last"}));
    EXPECT_EQ(a.toVector(), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_TRUE(sharedVectorsEqual(a, SharedVector<std::string>{"x", "y", "z"}, std::equal_to<>()));
    EXPECT_FALSE(sharedVectorsEqual(a, b, std::equal_to<>()));
}

TEST(SharedIdMap, BehavesLikeAMapUnderRandomEditsAndKeepsOldCopiesIntact)
{
    std::mt19937 random(7);
    SharedIdMap<int> shared;
    std::map<std::int64_t, int> reference;
    std::vector<std::pair<SharedIdMap<int>, std::map<std::int64_t, int>>> snapshots;

    for (int step = 0; step < 3000; ++step)
    {
        const std::int64_t id =
            (random() % 3 == 0) ? (std::int64_t(1) << 52) + random() % 50 : random() % 300;
        switch (random() % 4)
        {
        case 0:
        case 1:
            shared.set(id, step);
            reference[id] = step;
            break;
        case 2:
            EXPECT_EQ(shared.erase(id), reference.erase(id) == 1);
            break;
        default:
            if (auto* value = shared.tryEdit(id))
            {
                *value += 1;
                reference[id] += 1;
            }
            else
                EXPECT_EQ(reference.count(id), 0u);
        }
        if (step % 250 == 0)
            snapshots.emplace_back(shared, reference);
    }

    for (const auto& [map, expected] : snapshots)
    {
        ASSERT_EQ(map.size(), expected.size());
        std::map<std::int64_t, int> seen;
        for (const auto& [id, value] : map)
            seen[id] = value;
        EXPECT_EQ(seen, expected);
    }
    auto copy = shared;
    EXPECT_TRUE(copy.equals(shared, std::equal_to<>()));
    if (!reference.empty())
    {
        copy.edit(reference.begin()->first) += 100;
        EXPECT_FALSE(copy.equals(shared, std::equal_to<>()));
    }
}
