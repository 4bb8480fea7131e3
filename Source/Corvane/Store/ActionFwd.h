#pragma once

// Lets headers name actions without pulling in the 220-way variant.
namespace CorvaneStore
{
struct Action;
}
